#include "messages/ui/RichTextControl.h"

#include "messages/RtfReader.h"
#include "transfer/TextEncoding.h"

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
    QByteArray body = bytes;
    if (body.startsWith(
            QByteArray(TextEncoding::Utf8Bom.data(), qsizetype(TextEncoding::Utf8Bom.size()))))
        body.remove(0, qsizetype(TextEncoding::Utf8Bom.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    std::string converted;
    TextEncoding::appendWindows1252AsUtf8(std::string_view(body.constData(), size_t(body.size())),
                                          converted);
    return QString::fromStdString(converted);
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
