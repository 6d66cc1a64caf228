// The program's message box: the picture of its kind comes from the icon theme, drawn at the
// box's scale, never Qt's small bitmaps.
#include "shell/ui/MessageBoxes.h"
#include "shell/ui/Icons.h"
#include "support/ui/AppHarness.h"

#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

using namespace corvane;

TEST(MessageBoxes, EachKindShowsTheThemesPictureAtTheBoxsScale)
{
    const struct
    {
        Dialogs::Icon icon;
        const char* name;
    } kinds[] = {
        {Dialogs::Icon::Information, "dialog-information"},
        {Dialogs::Icon::Warning, "dialog-warning"},
        {Dialogs::Icon::Critical, "dialog-error"},
        {Dialogs::Icon::Question, "dialog-question"},
    };
    for (const auto& kind : kinds) {
        const std::unique_ptr<QMessageBox> box =
            MessageBoxes::build(nullptr, QStringLiteral("Text"), QString(), kind.icon,
                                Dialogs::Buttons::YesNo, Dialogs::Answer::No);
        const QPixmap shown = box->iconPixmap();
        ASSERT_FALSE(shown.isNull()) << kind.name;
        EXPECT_EQ(shown.devicePixelRatio(), box->devicePixelRatioF()) << kind.name;
        const int side =
            box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
        const QImage expected = Icons::named(QString::fromLatin1(kind.name))
                                    .pixmap(QSize(side, side), box->devicePixelRatioF())
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32), expected) << kind.name;
        EXPECT_EQ(box->windowTitle(), "Corvane");
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    }
    const std::unique_ptr<QMessageBox> plain =
        MessageBoxes::build(nullptr, QStringLiteral("Text"), QStringLiteral("Title"),
                            Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok);
    EXPECT_TRUE(plain->iconPixmap().isNull());
    EXPECT_EQ(plain->windowTitle(), "Title");
}
