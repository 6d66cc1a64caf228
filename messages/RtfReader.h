#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

/// Reads RTF text into paragraphs of formatted runs and writes them as HTML that QTextDocument
/// shows. Keeps paragraphs and line breaks, alignment, bold, italic, underline, font sizes,
/// text colours, \'hh characters (Windows-1252) and \uN characters; skips pictures, fields'
/// instructions, style sheets, document information, "\*" destinations and every control
/// word it does not know.
class RtfReader
{
public:
    /// A stretch of text with one character format.
    struct Run
    {
        QString text;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        double pointSize = 12.0; // \fsN is in half points; RTF's default is 12 pt
        QString color;           // "#rrggbb", or "" for the automatic colour

        bool sameFormat(const Run& other) const;
    };

    enum class Alignment { Left, Center, Right, Justify };

    struct Paragraph
    {
        QList<Run> runs;
        Alignment alignment = Alignment::Left;

        /// The paragraph's text without formatting.
        QString text() const;
    };

    /// The paragraphs of an RTF text (an unterminated last paragraph included).
    static QList<Paragraph> read(const QByteArray& rtf);
    /// The paragraphs written as an HTML document.
    static QString toHtml(const QList<Paragraph>& paragraphs);
    /// read() then toHtml().
    static QString toHtml(const QByteArray& rtf);
    /// The HTML of an RTF file; "" when the file cannot be read.
    static QString fileToHtml(const QString& path);
};

} // namespace corvane
