#include "messages/ui/RichTextControl.h"

#include "core/TextEncoding.h"
#include "messages/RtfReader.h"

#include <QFile>
#include <QStringDecoder>
#include <QTextCursor>

#include <string>

namespace corvane {

RichTextControl::RichTextControl(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
}

QString RichTextControl::decodeText(const QByteArray& bytes)
{
    return TextEncoding::decodeFileText(bytes);
}

bool RichTextControl::Load(const QString& path, int format, qint64 offset, bool intoSelection)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || (offset > 0 && !file.seek(offset)))
        return false;
    const QByteArray bytes = file.readAll();
    QString html;
    switch (format) {
    case PlainText:
        if (intoSelection)
            textCursor().insertText(decodeText(bytes));
        else
            setPlainText(decodeText(bytes));
        return true;
    case OwnFormat:
    case Html:
        html = decodeText(bytes);
        break;
    case Rtf:
        html = RtfReader::toHtml(bytes);
        break;
    default:
        return false;
    }
    if (intoSelection)
        textCursor().insertHtml(html);
    else
        setHtml(html);
    return true;
}

QString RichTextControl::Text() const
{
    return toPlainText();
}

void RichTextControl::setText(const QString& text)
{
    setPlainText(text);
}

void RichTextControl::Clear()
{
    clear();
}

void RichTextControl::OptionFlag(int index, bool on)
{
    if (on)
        m_options.insert(index);
    else
        m_options.remove(index);
}

bool RichTextControl::optionFlag(int index) const
{
    return m_options.contains(index);
}

} // namespace corvane
