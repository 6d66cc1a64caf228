/*
 * Checks that escapeControls makes control characters, line separators and invalid UTF-8 bytes
 * visible while other text passes unchanged. One table goes through both the QString and the
 * QByteArray overload, which must agree; malformed bytes are tried on the byte overload alone.
 */
#include "core/ControlEscape.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

struct EscapeCase
{
    const char* name;
    QString input;
    QString shown;
};

} // namespace

TEST(ControlEscape, OutsideTextCannotEndALineOrReachTheTerminal)
{
    // The first row shows that a backslash is not doubled, so escaped output cannot be turned back
    // into the input with certainty.
    const EscapeCase cases[] = {
        {"plain text stays", QStringLiteral("v=spf1 -all \\ ok"),
         QStringLiteral("v=spf1 -all \\ ok")},
        {"line ends and tabs", QStringLiteral("a\r\nok\tspf"), QStringLiteral("a\\r\\nok\\tspf")},
        {"terminal escape", QStringLiteral("\x1b[2Jx"), QStringLiteral("\\x1b[2Jx")},
        {"NUL and DEL", QString(QChar(0)) + QStringLiteral("\x7f"), QStringLiteral("\\x00\\x7f")},
        {"C1 next line", QString(QChar(0x85)) + "x", QStringLiteral("\\u0085x")},
        {"line separators", QString(QChar(0x2028)) + QChar(0x2029),
         QStringLiteral("\\u2028\\u2029")},
        {"letters beyond ASCII stay", QStringLiteral("Zoë 😀 ü"), QStringLiteral("Zoë 😀 ü")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControls(c.input), c.shown) << c.name;
        EXPECT_EQ(escapeControls(c.input.toUtf8()), c.shown.toUtf8()) << c.name;
    }
}

TEST(ControlEscape, BytesThatAreNotUtf8AreShownAsHex)
{
    // The literal is split because "\xffb" would take the b as a further hex digit.
    EXPECT_EQ(escapeControls(QByteArray("a\xff"
                                        "b")),
              QByteArray("a\\xffb"));
    EXPECT_EQ(escapeControls(QByteArray("\xc2\x85")), QByteArray("\\u0085"));    // C1 in UTF-8
    EXPECT_EQ(escapeControls(QByteArray("\xc0\x8a")), QByteArray("\\xc0\\x8a")); // overlong LF
    EXPECT_EQ(escapeControls(QByteArray("\xe2\x80")), QByteArray("\\xe2\\x80")); // cut short
}
