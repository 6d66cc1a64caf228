// The starter templates as members receive them: merged, written for mail programs, and laid
// out by a real browser engine on a phone and on a desktop.
#include "messages/StarterTemplates.h"
#include "compose/EmailHtmlWriter.h"
#include "compose/HtmlTokens.h"
#include "compose/MessageMerge.h"
#include "core/Error.h"
#include "messages/MergeTokens.h"
#include "support/HeadlessBrowser.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::HeadlessBrowser;
using corvane::test::TestHome;

namespace {

// One member's copy of a template, as a run makes it.
QString copyOf(const QString& html)
{
    MemberFields member;
    member.set(0, QStringLiteral("zoe@club.example"));
    member.set(1, QString::fromUtf8("Zoë"));
    member.set(2, QStringLiteral("Ng"));
    QString merged = MessageMerge::mergeBody(html, member, true);
    // These two tokens are replaced by name because the member's numbered fields do not carry
    // them. Each step works on the result of the one before, and the writer comes last so that it
    // sees the finished text.
    merged =
        MergeTokens::replaceNamedToken(merged, QStringLiteral("PostalAddress"),
                                       QStringLiteral("Club & Co, 1 Lake Road, Springfield"), true);
    merged = MergeTokens::replaceNamedToken(merged, QStringLiteral("Unsubscribe"),
                                            QStringLiteral("https://club.example/u/token"), true);
    return EmailHtmlWriter::write(merged);
}

} // namespace

// Checks the built-in source of each template first, then one merged copy of it, so a failure
// shows whether the template or the writing step lost something.
TEST(StarterTemplatesTest, EachHoldsTheFieldsAndAccessibleParts)
{
    // Fixes the number of templates, since the loop below would pass on an empty list. Adding a
    // template means changing this number.
    ASSERT_EQ(StarterTemplates::all().size(), 4);
    for (const StarterTemplates::Template& t : StarterTemplates::all()) {
        const QString html = StarterTemplates::builtInHtml(t.key);
        const char* key = qPrintable(t.key);
        // The tokens stand in the source with their angle brackets escaped. The last one must be
        // the whole href value, quotes included, so a token in plain text does not count.
        for (const char* field : {"&lt;&lt;FirstName&gt;&gt;", "&lt;&lt;PostalAddress&gt;&gt;",
                                  "href=\"&lt;&lt;Unsubscribe&gt;&gt;\""})
            EXPECT_TRUE(html.contains(QLatin1String(field))) << key << " " << field;
        EXPECT_TRUE(html.contains(QLatin1String("<html lang=\"en\">"))) << key;
        EXPECT_TRUE(html.contains(QLatin1String("class=\"mail-container\""))) << key;
        EXPECT_FALSE(html.contains(QLatin1String("<style"))) << key; // styles inline
        HtmlTokenizer tokens(html);
        HtmlToken token;
        while (tokens.next(token)) {
            if (token.kind != HtmlToken::Kind::StartTag)
                continue;
            if (token.name == QLatin1String("img")) {
                EXPECT_FALSE(token.attribute(u"alt")->value.isEmpty()) << key;
            }
            // Layout tables say so, so that screen readers read them as text.
            if (token.name == QLatin1String("table")) {
                EXPECT_EQ(token.attribute(u"role")->value, "presentation") << key;
            }
        }
        // The writer keeps the template's own container.
        EXPECT_EQ(copyOf(html).count(QLatin1String("mail-container")), 1) << key;
    }
    // An unknown key throws instead of giving back empty HTML.
    EXPECT_THROW(StarterTemplates::builtInHtml(QStringLiteral("nothing")), Error);
}

TEST(StarterTemplatesTest, PicturesAreCopiedBesideTheMessageAndNamedByPath)
{
    const QString folder = TestHome::scratchFolder() + QStringLiteral("/pictures");
    const QString html = StarterTemplates::html(QStringLiteral("newsletter"), folder);
    const QString picture = folder + QStringLiteral("/newsletter-header.png");
    // The quotes on both sides make this match the complete path, not merely an address that ends
    // in the file name.
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"") + picture + QLatin1Char('"')));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These four bytes open every PNG file, so an empty or wrongly copied file fails here.
    EXPECT_TRUE(file.readAll().startsWith("\x89PNG"));
}

// A phone of 375 px shows each copy without scrolling sideways; a desktop shows the 640 px
// container whole.
TEST(StarterTemplatesTest, CopiesFitAPhoneAndFillTheContainerOnADesktop)
{
    const QString folder = TestHome::scratchFolder() + QStringLiteral("/pictures");
    for (const StarterTemplates::Template& t : StarterTemplates::all()) {
        const QString copy = copyOf(StarterTemplates::html(t.key, folder));
        const HeadlessBrowser::Layout phone = HeadlessBrowser::layOut(copy, 375);
        // A layout that failed ends the test here, before its widths are compared.
        ASSERT_TRUE(phone.error.isEmpty()) << phone.error.toStdString();
        EXPECT_LE(phone.scrollWidth, 375) << t.key.toStdString();
        // A container that collapsed would also pass the check for sideways scrolling, so it must
        // keep more than 300 of the 375 px.
        EXPECT_GT(phone.containerWidth, 300) << t.key.toStdString();
        const HeadlessBrowser::Layout desktop = HeadlessBrowser::layOut(copy, 1024);
        ASSERT_TRUE(desktop.error.isEmpty()) << desktop.error.toStdString();
        // The window leaves 384 px to spare, so the container must stop at exactly 640 px and
        // neither shrink nor stretch.
        EXPECT_EQ(desktop.containerWidth, 640) << t.key.toStdString();
        EXPECT_LE(desktop.scrollWidth, 1024) << t.key.toStdString();
    }
}
