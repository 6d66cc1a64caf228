// The personal copy as a MIME message: header fields, encoded words, quoted-printable bodies,
// base64 attachments, and the read failures that give codes 10 and 11.
#include "MimeParts.h"

#include "compose/EmailHtmlWriter.h"
#include "compose/MimeEncoding.h"
#include "compose/MimeMessage.h"
#include "compose/MimeStream.h"
#include "support/TestHome.h"
#include "transport/SmtpResult.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

// Sets the date, the message id and the boundary, which would otherwise be made anew for each
// copy. That is what lets tests compare whole messages and render one twice with the same result.
MimeMessage fixedMessage()
{
    MimeMessage m;
    // QTimeZone takes seconds east of UTC, so 3600 is written as +0100.
    m.setDate(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9), QTimeZone(3600)));
    m.setMessageId(QStringLiteral("1.abc@example.com"));
    m.setBoundary("=_Corvane_test");
    m.setSender(QStringLiteral("Corvane News"), QStringLiteral("news@example.com"));
    m.setReplyTo(QStringLiteral("reply@example.com"));
    m.setRecipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
    m.setSubject(QStringLiteral("Hello Ann"));
    m.setBodyText(QStringLiteral("Dear Ann,\nsee you.\n"), MimeMessage::BodyFormat::PlainText);
    return m;
}

// A render that fails is reported here, and the test goes on with whatever was written until then.
QByteArray rendered(const MimeMessage& m)
{
    QByteArray out;
    EXPECT_EQ(m.render(out), 0);
    return out;
}

// Ends after the line break of the last header line, which the added 2 keeps, and before the empty
// line. The checks of the header count on that final line break.
QByteArray headerOf(const QByteArray& message)
{
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// The file is closed when the function returns, so the bytes are on the disk before the caller
// uses the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestHome::scratchFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Any byte value can occur, so line ends and zero bytes in an attachment are covered. The bytes
// differ from run to run, which is why tests compare with the array and not with fixed text.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Every header line is a field of its own or a folded continuation; no line is longer than
// the limit.
void expectWellFormedHeader(const QByteArray& header, int limit = 998)
{
    ASSERT_TRUE(header.endsWith("\r\n"));
    // The last LF is cut first, or the split would give an empty line at the end. Each piece then
    // still ends in its CR: "A: b\r\nC: d\r\n" gives "A: b\r" and "C: d\r".
    const QList<QByteArray> lines = header.chopped(1).split('\n');
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
        // Once the CR of the line break is off, another one would be a bare CR inside a value,
        // which some readers take as a new line.
        const QByteArray l = line.chopped(1);
        EXPECT_FALSE(l.contains('\r')) << l.constData();
        EXPECT_LE(l.size(), limit) << l.constData();
        const bool continuation = l.startsWith(' ') || l.startsWith('\t');
        // A field starts with a name of letters and hyphens, a colon and a space. Text that
        // slipped out of a value onto a line of its own fits neither this nor a continuation.
        const bool field = QRegularExpression(QStringLiteral("^[A-Za-z-]+: "))
                               .match(QString::fromUtf8(l))
                               .hasMatch();
        EXPECT_TRUE(continuation || field) << l.constData();
    }
}

} // namespace

TEST(MimeMessageTest, PlainMessageByteForByte)
{
    // Besides the order of the fields this fixes that LF in the body becomes CR LF, and that a
    // name stands in quotes with its address in angle brackets, while the Reply-To address stands
    // bare.
    EXPECT_EQ(rendered(fixedMessage()), QByteArray("Date: Tue, 03 Feb 2026 14:05:09 +0100\r\n"
                                                   "From: \"Corvane News\" <news@example.com>\r\n"
                                                   "Reply-To: reply@example.com\r\n"
                                                   "To: \"Ann Lee\" <ann@example.org>\r\n"
                                                   "Subject: Hello Ann\r\n"
                                                   "Message-ID: <1.abc@example.com>\r\n"
                                                   "MIME-Version: 1.0\r\n"
                                                   "X-Mailer: Corvane\r\n"
                                                   "Content-Type: text/plain; charset=UTF-8\r\n"
                                                   "Content-Transfer-Encoding: quoted-printable\r\n"
                                                   "\r\n"
                                                   "Dear Ann,\r\n"
                                                   "see you.\r\n"));
}

TEST(MimeMessageTest, RecipientNameShownOnlyWhenNotEmpty)
{
    // The name is trimmed before it is judged, so a single space counts as empty and the address
    // then stands without brackets. Quotes and backslashes inside a name get a backslash in front,
    // or they would end the quoted text too early.
    const std::pair<const char*, const char*> cases[] = {
        {"", "To: ann@example.org\r\n"},
        {" ", "To: ann@example.org\r\n"},
        {" Ann  ", "To: \"Ann\" <ann@example.org>\r\n"},
        {"Ann \"the\" Lee\\", "To: \"Ann \\\"the\\\" Lee\\\\\" <ann@example.org>\r\n"},
    };
    for (const auto& [name, field] : cases) {
        MimeMessage m = fixedMessage();
        m.setRecipient(QString::fromUtf8(name), QStringLiteral("ann@example.org"));
        EXPECT_TRUE(headerOf(rendered(m)).contains(field)) << name;
    }
    MimeMessage noReply = fixedMessage();
    // A blank Reply-To leaves the whole field out, since a field without an address would be
    // malformed.
    noReply.setReplyTo(QStringLiteral("  "));
    EXPECT_FALSE(headerOf(rendered(noReply)).contains("Reply-To"));
}

TEST(MimeMessageTest, NonAsciiHeaderTextAsEncodedWords)
{
    const QString longSubject =
        QString::fromUtf8("Grüße aus Köln, ").repeated(8) + QString::fromUtf8("日本語 😀 end");
    // The long subject has to be cut into several encoded words, and a cut must not fall inside a
    // character: the emoji takes four bytes in UTF-8. The last subject is plain ASCII but contains
    // what looks like an encoded word, so it has to be encoded itself, or a reader would decode
    // that part and show something else.
    const QString cases[] = {QString::fromUtf8("Grüße"), longSubject,
                             QStringLiteral("Looks like =?UTF-8?B?x?= but plain")};
    for (const QString& subject : cases) {
        MimeMessage m = fixedMessage();
        m.setSubject(subject);
        m.setSender(QString::fromUtf8("Zoë Ödegaard"), QStringLiteral("zoe@example.com"));
        const QByteArray header = headerOf(rendered(m));
        // Stricter than the default limit: a line with an encoded word may have at most 76
        // characters.
        expectWellFormedHeader(header, 76);
        const ParsedMail mail = parseMail(rendered(m));
        EXPECT_TRUE(mail.top.header("subject").startsWith("=?UTF-8?B?")) << subject.toStdString();
        EXPECT_EQ(decodeHeader(mail.top.header("subject")), subject);
        EXPECT_EQ(decodeHeader(mail.top.header("from")),
                  QString::fromUtf8("Zoë Ödegaard <zoe@example.com>"));
    }
}

TEST(MimeMessageTest, LongAsciiSubjectFoldedAtSpaces)
{
    MimeMessage m = fixedMessage();
    // 40 words of 5 characters less the last space make 199, so the subject needs more than one
    // line.
    const QString subject = QStringLiteral("word ").repeated(40).trimmed();
    m.setSubject(subject);
    const QByteArray header = headerOf(rendered(m));
    expectWellFormedHeader(header, 76);
    // Folding may add line breaks only at spaces that are already there; otherwise the unfolded
    // subject would have gained or lost one.
    EXPECT_EQ(QString::fromUtf8(parseMail(rendered(m)).top.header("subject")), subject);
}

TEST(MimeMessageTest, HeaderValuesNeverCarryLineBreaks)
{
    // A break may come as CR LF, LF or CR alone, and as two in a row, which would end the header
    // and start a body. One value also holds letters beyond ASCII, so the encoded form is tried
    // too.
    const char* injections[] = {"Hi\r\nBcc: victim@example.net",    "Hi\nBcc: victim@example.net",
                                "Hi\rBcc: victim@example.net",      "Hi\r\n\r\nbody text",
                                "Grüße\r\nBcc: victim@example.net", "Hi\x0b\x0c\x85 there"};
    for (const char* bad : injections) {
        MimeMessage m = fixedMessage();
        const QString value = QString::fromUtf8(bad);
        // The same value goes into the subject and both names, and the addresses carry breaks of
        // their own, so each way into the header is tried.
        m.setSubject(value);
        m.setSender(value, QStringLiteral("news@example.com\r\nBcc: victim@example.net"));
        m.setRecipient(value, QStringLiteral("ann@example.org\nX-Evil: 1"));
        m.setReplyTo(QStringLiteral("reply@example.com\rX-Evil: 1"));
        const QByteArray message = rendered(m);
        const QByteArray header = headerOf(message);
        expectWellFormedHeader(header);
        // Looks for the name only at the start of a line. The words may stay inside the value,
        // where they are just text.
        EXPECT_FALSE(header.contains("\nBcc:")) << bad;
        EXPECT_FALSE(header.contains("\nX-Evil")) << bad;
        EXPECT_EQ(message.count("\r\n\r\n"), 1) << bad; // the header still ends only once
        // The getters give the addresses without breaks as well, not just the rendered header.
        EXPECT_FALSE(m.recipientAddress().contains('\n'));
        EXPECT_FALSE(m.senderAddress().contains('\r'));
    }
}

TEST(MimeMessageTest, EveryHeaderLineWithin998OctetsWhateverTheValues)
{
    // Without a space there is no place to fold, so such a value can only be kept within the limit
    // by encoding it.
    const QString noSpaces = QString(1500, QLatin1Char('N'));
    const QString spaced = QStringLiteral("Name ").repeated(300).trimmed();
    // Six UTF-16 units but nine bytes in each piece: 1,500 units become 2,250 bytes, so a limit
    // counted in characters would let lines grow too long.
    const QString wide = QString::fromUtf8("Jörg😀").repeated(250);
    // Offers places to fold only at its two ends, with 1,500 characters between them that fit on
    // no line.
    const QString mixed = QStringLiteral("a ") + noSpaces + QStringLiteral(" z");
    const QString addresses = QStringLiteral("reply%1@example.com, ").repeated(60).arg(7);
    struct Case
    {
        const char* what;
        QString name; // the From, To and Subject text
    };
    const Case cases[] = {
        {"1,500 characters without a space", noSpaces},
        {"1,500 characters in words", spaced},
        {"1,500 characters beyond ASCII", wide},
        {"one long word among short ones", mixed},
    };
    for (const Case& c : cases) {
        MimeMessage m = fixedMessage();
        m.setSender(c.name, QStringLiteral("news@example.com"));
        m.setRecipient(c.name, QStringLiteral("ann@example.org"));
        m.setSubject(c.name);
        m.setReplyTo(addresses);
        // Both addresses are longer than 998 characters and hold no space. They cannot be written
        // as encoded words either, so they have to be cut in the middle.
        m.setListUnsubscribe(QStringLiteral("mailto:leave@example.com?subject=") + noSpaces,
                             QStringLiteral("https://example.com/u?n=") +
                                 QString(1200, QLatin1Char('u')));
        const QByteArray message = rendered(m);
        const QByteArray header = headerOf(message);
        expectWellFormedHeader(header);
        // Lines keep to 76 octets wherever the value can be folded or encoded: all but the
        // unsubscribe addresses, which are cut only where a line would pass 998.
        bool unsubscribe = false;
        // A continuation line starts with a space and belongs to the field above it, so the flag
        // changes only where a new field starts.
        for (const QByteArray& line : header.split('\n')) {
            if (!line.startsWith(' '))
                unsubscribe = line.startsWith("List-Unsubscribe:");
            if (!unsubscribe) {
                // 77 because the split leaves the CR on the line: 76 and one.
                EXPECT_LE(line.size(), 77) << c.what << ": " << line.left(100).constData();
            }
        }
        // Every encoded word within the 75 characters RFC 2047 allows.
        static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?[^?]*\\?="));
        // Counts the whole word with its "=?UTF-8?B?" and "?=", not just the encoded text between
        // them.
        for (auto it = word.globalMatch(QString::fromLatin1(header)); it.hasNext();)
            EXPECT_LE(it.next().capturedLength(), 75) << c.what;
        // Unfolded, the values are what was given.
        const ParsedMail mail = parseMail(message);
        const QString subject = decodeHeader(mail.top.header("subject"));
        EXPECT_EQ(subject, c.name) << c.what;
        for (const QByteArray field : {"from", "to"}) {
            QString shown = decodeHeader(mail.top.header(field));
            // A plain name stands in quotes and an encoded one does not; without quotes both can
            // be compared in the same way.
            shown.remove(QLatin1Char('"'));
            EXPECT_TRUE(shown.startsWith(c.name + QLatin1String(" <"))) << c.what << field.data();
        }
        // The space after the last comma is lost at the end of the line, the comma itself stays.
        EXPECT_EQ(QString::fromLatin1(mail.top.header("reply-to")), addresses.trimmed());
        QByteArray urls = mail.top.header("list-unsubscribe");
        // Each cut inside an address leaves a space when the field is unfolded. The addresses had
        // none of their own, so removing all spaces gives back exactly what was set.
        urls.replace(' ', "");
        EXPECT_EQ(urls, "<mailto:leave@example.com?subject=" + noSpaces.toLatin1() +
                            ">,<https://example.com/u?n=" + QByteArray(1200, 'u') + ">");
    }
}

TEST(MimeMessageTest, QuotedPrintableBody)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    // An "=" starts an escape and so becomes "=3D". Of two spaces before a line end only the last
    // is written as "=20", enough to keep mail servers from cutting them off; a tab there becomes
    // "=09". CR LF, LF and CR alone each become one CR LF, and a last line without an end gets
    // one, but empty text stays empty. A dot at the start of a line is not doubled at this stage.
    const Case cases[] = {
        {"a=b\n", "a=3Db\r\n"},
        {"trailing  \nx\t\n", "trailing =20\r\nx=09\r\n"},
        {"one\r\ntwo\rthree", "one\r\ntwo\r\nthree\r\n"},
        {"Grüße", "Gr=C3=BC=C3=9Fe\r\n"},
        {".dot line\n", ".dot line\r\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MimeEncoding::quotedPrintable(QByteArray(c.text)), QByteArray(c.encoded))
            << c.text;

    // Long enough for many soft line breaks, with umlauts and "=" throughout, so that a break may
    // not fall inside a "=C3" escape without being noticed when it is decoded.
    const QByteArray longLine =
        QString::fromUtf8("Zeile mit Umlauten äöü und = Zeichen ").repeated(10).toUtf8() +
        "\nend\n";
    const QByteArray encoded = MimeEncoding::quotedPrintable(longLine);
    for (const QByteArray& line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77); // 76 and the CR
    // Decoding takes the soft breaks out again, so just the two real line ends may be left, now as
    // CR LF.
    EXPECT_EQ(decodeQuotedPrintable(encoded), QByteArray(longLine).replace("\n", "\r\n"));
}

TEST(MimeMessageTest, HtmlBodyFromFileInUtf8OrWindows1252)
{
    // The first file starts with a byte order mark, which must not reach the mail. Its text is
    // split in two because "\x9F" would otherwise take the following "e" as a third hex digit. The
    // second file is not valid UTF-8, so it is read as Windows-1252, where 0xE9 is é and 0x80 is
    // the euro sign.
    const std::pair<QByteArray, QString> cases[] = {
        {"\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F"
         "e</p>",
         QString::fromUtf8("<p>Grüße</p>")},
        {"<p>Caf\xE9 \x80 5</p>", QString::fromUtf8("<p>Café € 5</p>")},
    };
    for (const auto& [bytes, text] : cases) {
        MimeMessage m = fixedMessage();
        m.setBodyFile(writeFile(QStringLiteral("body.html"), bytes), MimeMessage::BodyFormat::Html);
        // Without the alternative the HTML is the body itself, so its type stands in the top
        // header and there are no parts.
        m.setTextAlternative(false);
        const ParsedMail mail = parseMail(rendered(m));
        EXPECT_EQ(mail.top.header("content-type"), "text/html; charset=UTF-8");
        // The HTML part is the file's text as the e-mail HTML writer sends it.
        const QString sent =
            EmailHtmlWriter::write(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        // Makes sure the writer kept the words, since the next check compares with its own output.
        // The opening tag is left out, as the writer may add attributes to it.
        EXPECT_TRUE(sent.contains(QStringLiteral(">") + text.mid(3)));
        EXPECT_EQ(mail.text(), sent);
        // With the text alternative (the default) the same HTML is the second alternative.
        m.setTextAlternative(true);
        const ParsedMail both = parseMail(rendered(m));
        const MailPart* html = both.top.find("text/html");
        // Stops the test when there is no such part, before the pointer is used.
        ASSERT_NE(html, nullptr);
        EXPECT_EQ(QString::fromUtf8(html->body), sent);
    }
}

TEST(MimeMessageTest, AttachmentsInBase64WithTypesAndMissingOnesSkipped)
{
    // 102,407 bytes leave a remainder of 2 when divided by 3, so the base64 text ends in one
    // padding sign.
    const QByteArray pdf = randomBytes(100 * 1024 + 7);
    const QByteArray text = "plain text attachment\n";
    MimeMessage m = fixedMessage();
    EXPECT_TRUE(m.addAttachment(writeFile(QStringLiteral("report.PDF"), pdf)));
    // A missing file and an empty path are refused when they are added and leave no trace in the
    // message: the count of three further down is the body and the two files that exist.
    EXPECT_FALSE(m.addAttachment(QDir(TestHome::scratchFolder()).filePath("missing.doc")));
    EXPECT_FALSE(m.addAttachment(QString()));
    EXPECT_TRUE(m.addAttachment(writeFile(QString::fromUtf8("Notizen äö.txt"), text)));

    const QByteArray raw = rendered(m);
    const ParsedMail mail = parseMail(raw);
    EXPECT_EQ(mail.top.header("content-type"), "multipart/mixed; boundary=\"=_Corvane_test\"");
    ASSERT_EQ(mail.parts.size(), 3);
    EXPECT_EQ(mail.text(), QStringLiteral("Dear Ann,\r\nsee you.\r\n"));
    // The ending is matched in any case of letters, yet the name goes out as it was written.
    EXPECT_EQ(mail.parts[1].header("content-type"), "application/pdf; name=\"report.PDF\"");
    EXPECT_EQ(mail.parts[1].header("content-disposition"), "attachment; filename=\"report.PDF\"");
    EXPECT_EQ(mail.parts[1].body, pdf);
    // A name beyond ASCII is given twice: here as an encoded word, and in the disposition as UTF-8
    // bytes in percent form, where ä is "%C3%A4" and a space "%20".
    EXPECT_TRUE(mail.parts[2].header("content-type").startsWith("text/plain; name=\"=?UTF-8?B?"));
    EXPECT_EQ(mail.parts[2].header("content-disposition"),
              "attachment; filename*=UTF-8''Notizen%20%C3%A4%C3%B6.txt");
    EXPECT_EQ(mail.parts[2].body, text);
    // Holds for the header, the quoted-printable text and the base64 lines alike: 76 characters
    // and the CR.
    for (const QByteArray& line : raw.split('\n'))
        EXPECT_LE(line.size(), 77);
}

TEST(MimeMessageTest, ContentTypeFromEnding)
{
    // Only the last ending counts, so "archive.tar.gz" is gzip. A name without an ending and one
    // with an unknown ending both get the general type for bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"a.pdf", "application/pdf"},
        {"b.JPG", "image/jpeg"},
        {"c.png", "image/png"},
        {"d.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"e.htm", "text/html"},
        {"f.zip", "application/zip"},
        {"g", "application/octet-stream"},
        {"h.unknown", "application/octet-stream"},
        {"archive.tar.gz", "application/gzip"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(MimeEncoding::contentTypeFor(QString::fromUtf8(name)), QByteArray(type)) << name;
}

TEST(MimeMessageTest, StreamedInSmallPiecesGivesTheSameBytes)
{
    MimeMessage m = fixedMessage();
    // 307,201 bytes leave a remainder of 1 when divided by 3, so the base64 text ends in two
    // padding signs; the empty file adds a part with no content at all.
    m.addAttachment(writeFile(QStringLiteral("big.bin"), randomBytes(300 * 1024 + 1)));
    m.addAttachment(writeFile(QStringLiteral("empty.txt"), QByteArray()));
    // Whatever the pieces asked for, none but the last ends between the CR and the LF of a line
    // break (libcurl would end the message with a line break of its own there).
    for (const qint64 piece : {2, 77, 1000, 65536}) {
        MimeStream stream;
        ASSERT_EQ(stream.open(m), 0);
        QByteArray streamed;
        std::vector<char> buffer(static_cast<size_t>(piece));
        qint64 got = 0;
        int cutLineBreaks = 0;
        while ((got = stream.read(buffer.data(), piece)) > 0) {
            streamed.append(buffer.data(), got);
            // The last piece is exempt, as nothing follows that could be parted from it.
            if (buffer[size_t(got - 1)] == '\r' && stream.position() < stream.size())
                ++cutLineBreaks;
        }
        // Zero means the end was reached; an error would have ended the loop with -1.
        ASSERT_EQ(got, 0) << piece;
        EXPECT_EQ(cutLineBreaks, 0) << piece;
        // The size given by the stream must be exact, line breaks and base64 included, because it
        // is told before the data has been read.
        EXPECT_EQ(streamed.size(), stream.size()) << piece;
        EXPECT_EQ(stream.position(), stream.size()) << piece;
        // Can be compared with a second rendering because the date, the id and the boundary are
        // fixed.
        EXPECT_EQ(streamed, rendered(m)) << piece;
    }
}

TEST(MimeMessageTest, UnreadableBodyOrAttachmentGivesItsCode)
{
    const QString folder = TestHome::scratchFolder();
    MimeMessage noBody = fixedMessage();
    noBody.setBodyFile(folder + QStringLiteral("/no-such-body.txt"),
                       MimeMessage::BodyFormat::PlainText);
    QByteArray out;
    EXPECT_EQ(noBody.render(out), SmtpResult::BodyReadError);

    MimeMessage vanished = fixedMessage();
    const QString path = writeFile(QStringLiteral("gone.pdf"), "x");
    // The file exists when it is added and is gone when the message is rendered, so the failure
    // has to be found at the second moment as well.
    ASSERT_TRUE(vanished.addAttachment(path));
    QFile::remove(path);
    EXPECT_EQ(vanished.render(out), SmtpResult::AttachmentReadError);

    MimeMessage folderAttached = fixedMessage();
    // A folder is accepted, since it exists, but it cannot be read as a file, which shows only at
    // rendering.
    ASSERT_TRUE(folderAttached.addAttachment(folder));
    EXPECT_EQ(folderAttached.render(out), SmtpResult::AttachmentReadError);

    MimeMessage shrunk = fixedMessage();
    const QString big = writeFile(QStringLiteral("shrinks.bin"), randomBytes(200 * 1024));
    shrunk.addAttachment(big);
    MimeStream stream;
    ASSERT_EQ(stream.open(shrunk), 0);
    // Cut from 200 KB to 10 bytes after the stream was opened and its size settled. Reading has to
    // fail then: a shorter message would no longer match that size.
    QFile(big).resize(10);
    char buffer[4096];
    qint64 got = 0;
    // Reads on past the parts that are still whole, as the error comes only where the file runs
    // short.
    while ((got = stream.read(buffer, sizeof buffer)) > 0) {
    }
    EXPECT_EQ(got, -1);
    EXPECT_EQ(stream.error(), SmtpResult::AttachmentReadError);
}

TEST(MimeMessageTest, GeneratedIdsAndDatesDifferPerCopy)
{
    // Nothing but the sender is set, so the id and the boundary are made new at each call, and two
    // calls on one message differ.
    MimeMessage m;
    m.setSender(QString(), QStringLiteral("news@example.com"));
    EXPECT_NE(m.messageIdForCopy(), m.messageIdForCopy());
    EXPECT_TRUE(m.messageIdForCopy().endsWith(QStringLiteral("@example.com")));
    EXPECT_NE(m.boundaryForCopy(), m.boundaryForCopy());
    // In quoted-printable text an "=" is followed by hex digits or a line break, so a line
    // starting with "=_" cannot occur in such a body and be taken for a boundary.
    EXPECT_TRUE(m.boundaryForCopy().startsWith("=_"));
    // Without a sender there is no domain to take, and a fixed one stands in after the "@".
    MimeMessage noDomain;
    EXPECT_TRUE(noDomain.messageIdForCopy().endsWith(QStringLiteral("@corvane.localhost")));
}

// The Date value is formatted once a second and reused; a copy dated in the same second at
// another offset, or in the next second, must still get its own value.
TEST(MimeMessageTest, DateValueFollowsTheSecondAndTheOffset)
{
    // 13:05:09 UTC is 14:05:09 at +0100, the moment the first two rows expect.
    const qint64 second = QDateTime(QDate(2026, 2, 3), QTime(13, 5, 9), Qt::UTC).toSecsSinceEpoch();
    const struct
    {
        qint64 secs;
        int offset;
        const char* expected;
    } cases[] = {
        {second, 3600, "Tue, 03 Feb 2026 14:05:09 +0100"},
        {second, 3600, "Tue, 03 Feb 2026 14:05:09 +0100"},
        {second, -5 * 3600 - 1800, "Tue, 03 Feb 2026 07:35:09 -0530"},
        {second + 1, -5 * 3600 - 1800, "Tue, 03 Feb 2026 07:35:10 -0530"},
        {second + 1, 0, "Tue, 03 Feb 2026 13:05:10 +0000"},
    };
    // The order of the rows matters, as each call meets what the one before it left: the same
    // value again, then another offset in the same second, then the next second, then another
    // offset once more. The offset of -19,800 seconds must come out as -0530, with the sign
    // standing for hours and minutes together.
    for (const auto& c : cases) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(c.secs, Qt::OffsetFromUTC, c.offset);
        EXPECT_EQ(MimeEncoding::dateValue(when), QByteArray(c.expected));
    }
}

TEST(MimeMessageTest, CopyDatedNowInLocalTime)
{
    const MimeMessage m;
    const QDateTime dated = m.dateForCopy();
    const QDateTime now = QDateTime::currentDateTime();
    // The clock moves on between the two readings, so a small difference is allowed.
    EXPECT_LE(std::abs(dated.secsTo(now)), 2);
    // The same moment in UTC would pass the check above, so the offset is compared on its own.
    EXPECT_EQ(dated.offsetFromUtc(), now.offsetFromUtc());
}
