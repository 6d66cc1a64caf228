#include "shell/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

namespace corvane::Mnemonics {
namespace {

// text with a mnemonic on a free letter (taken into used), or unchanged when it has one
// already, has an ampersand of its own or no free letter.
QString withMnemonic(const QString& text, QSet<QChar>& used)
{
    if (text.isEmpty() || text.contains(QLatin1Char('&')))
        return text;
    const auto free = [&](qsizetype at) {
        return text[at].isLetter() && text[at].unicode() < 128 &&
               !used.contains(text[at].toLower());
    };
    qsizetype chosen = -1;
    for (qsizetype at = 0; at < text.size() && chosen < 0; ++at) {
        if ((at == 0 || !text[at - 1].isLetterOrNumber()) && free(at))
            chosen = at;
    }
    for (qsizetype at = 0; at < text.size() && chosen < 0; ++at) {
        if (free(at))
            chosen = at;
    }
    if (chosen < 0)
        return text;
    used.insert(text[chosen].toLower());
    return text.left(chosen) + QLatin1Char('&') + text.mid(chosen);
}

void claim(const QString& text, QSet<QChar>& used)
{
    if (const QChar letter = letterOf(text); !letter.isNull())
        used.insert(letter);
}

void assignMenu(QMenu* menu)
{
    QSet<QChar> used;
    const QList<QAction*> items = menu->actions();
    for (const QAction* item : items)
        claim(item->text(), used);
    for (QAction* item : items) {
        if (item->isSeparator())
            continue;
        item->setText(withMnemonic(item->text(), used));
        if (item->menu())
            assignMenu(item->menu());
    }
}

bool takesText(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QListView*>(widget);
}

// The input that follows a label in its layout: the next item of a box, the cell right of it
// or under it in a grid.
QWidget* inputAfter(QLabel* label)
{
    QWidget* parent = label->parentWidget();
    if (!parent)
        return nullptr;
    for (QLayout* layout : parent->findChildren<QLayout*>()) {
        const int index = layout->indexOf(label);
        if (index < 0)
            continue;
        QList<QWidget*> candidates;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            for (const auto& [r, c] :
                 {std::pair{row, column + columns}, std::pair{row + rows, column}}) {
                if (QLayoutItem* item = grid->itemAtPosition(r, c))
                    candidates << item->widget();
            }
        } else if (index + 1 < layout->count()) {
            candidates << layout->itemAt(index + 1)->widget();
        }
        for (QWidget* candidate : candidates) {
            if (candidate && takesText(candidate))
                return candidate;
        }
    }
    return nullptr;
}

// The page of a stack of pages (a wizard's) that widget is on, nullptr when none: only one
// page shows at a time, so each page has the letters the rest of the window leaves free to
// itself.
QWidget* pageOf(QWidget* widget, const QWidget* window)
{
    for (QWidget* at = widget; at && at != window; at = at->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(at->parentWidget());
            stack && stack->indexOf(at) >= 0)
            return at;
    }
    return nullptr;
}

// The buttons and the captions of one page (or of the window outside its pages).
struct Keyed
{
    QList<QAbstractButton*> buttons;
    QList<QLabel*> captions;

    void claimAll(QSet<QChar>& used) const
    {
        for (const QAbstractButton* button : buttons)
            claim(button->text(), used);
        for (const QLabel* label : captions)
            claim(label->text(), used);
    }
    void assignAll(QSet<QChar>& used) const
    {
        for (QAbstractButton* button : buttons)
            button->setText(withMnemonic(button->text(), used));
        for (QLabel* label : captions)
            label->setText(withMnemonic(label->text(), used));
    }
};

} // namespace

QChar letterOf(const QString& text)
{
    for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size();
         at = text.indexOf(QLatin1Char('&'), at + 2)) {
        if (text[at + 1] != QLatin1Char('&'))
            return text[at + 1].toLower();
    }
    return {};
}

void assign(QWidget* window)
{
    if (!window)
        return;
    QMap<QWidget*, Keyed> pages; // nullptr: outside every page
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QToolButton*>(button))
            pages[pageOf(button, window)].buttons << button;
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->objectName().isEmpty() && label->textFormat() != Qt::RichText) {
            if (!label->buddy())
                if (QWidget* input = inputAfter(label))
                    label->setBuddy(input);
            if (label->buddy())
                pages[pageOf(label, window)].captions << label;
        }
    }
    const Keyed shared = pages.take(nullptr);
    // Letters the window chose itself stay; the menu bar's come next, as Alt+letter opens a
    // menu before it presses a button.
    QSet<QChar> used;
    // A child window inside the main window shares its keys: the main menu bar's letters are
    // taken.
    if (!window->isWindow()) {
        for (const QMenuBar* bar : window->window()->findChildren<QMenuBar*>()) {
            if (window->isAncestorOf(bar))
                continue;
            for (const QAction* top : bar->actions())
                claim(top->text(), used);
        }
    }
    const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>();
    for (const QMenuBar* bar : bars) {
        for (const QAction* top : bar->actions())
            claim(top->text(), used);
    }
    shared.claimAll(used);
    for (const Keyed& page : pages)
        page.claimAll(used); // a page's own letters are not given to what shows with every page
    for (QMenuBar* bar : bars) {
        for (QAction* top : bar->actions()) {
            top->setText(withMnemonic(top->text(), used));
            if (top->menu())
                assignMenu(top->menu());
        }
    }
    shared.assignAll(used);
    // Each page starts from what shows with every page.
    for (const Keyed& page : pages) {
        QSet<QChar> pageUsed = used;
        page.claimAll(pageUsed);
        page.assignAll(pageUsed);
    }
}

} // namespace corvane::Mnemonics
