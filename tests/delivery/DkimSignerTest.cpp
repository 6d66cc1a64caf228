// DKIM: relaxed canonicalization, key checks, the DNS record, and signatures that an
// independent verifier (python3-dkim) accepts, and refuses once the copy is altered.
#include "MimeParts.h"

#include "compose/DkimCanonicalization.h"
#include "compose/DkimSigner.h"
#include "compose/MimeMessage.h"
#include "compose/MimeStream.h"
#include "core/Error.h"
#include "support/DkimTestKeys.h"
#include "support/TestHome.h"
#include "support/TestScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Builds the path without creating a file, so a test can also use it to name a file that does not
// exist.
QString scratch(const QString& name)
{
    return QDir(TestHome::scratchFolder()).filePath(name);
}

// Replaces a file of the same name and returns its path. The bytes are written without line end
// translation, which matters for signed messages.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(scratch(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// The domain is given in mixed case on purpose: the tests expect shop.example in the signature and
// in the DNS name. Each call writes its key to the same dkim.pem, so load has to follow write
// directly.
std::shared_ptr<const DkimSigner> signerOf(DkimTestKeys::Kind kind)
{
    const QString path = scratch(QStringLiteral("dkim.pem"));
    EXPECT_TRUE(DkimTestKeys::write(kind, path));
    return DkimSigner::load(QStringLiteral("Shop.Example"), QStringLiteral("mail2026"), path);
}

// Builds a message that strains the signer: non-ASCII text in the sender and subject, a subject
// long enough to fold, runs of spaces and empty last lines in the body, a local picture, a large
// binary attachment and both unsubscribe addresses. Callers get it unrendered, and its files must
// stay in the scratch folder until it is streamed.
MimeMessage signedMessage(std::shared_ptr<const DkimSigner> signer)
{
    MimeMessage m;
    m.setSender(QString::fromUtf8("Shöp News"), QStringLiteral("news@shop.example"));
    m.setReplyTo(QStringLiteral("reply@shop.example"));
    m.setRecipient(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
    m.setSubject(QString::fromUtf8("Spring offers for you, Ann — with a long subject that folds"));
    // Lies next to news.html, whose img element names it by a relative path.
    writeFile(QStringLiteral("logo.png"), QByteArray(5000, '\x11'));
    m.setBodyFile(writeFile(QStringLiteral("news.html"),
                            "<h1>Spring</h1><p>Hello   Ann,  \n<img src=\"logo.png\" alt=\"L\"></p>"
                            "<p>trailing spaces   </p>\n\n\n"),
                  MimeMessage::BodyFormat::Html);
    // 307205 bytes is neither even nor a multiple of three, so the data ends in a partial block
    // for readers and encoders that work in such units. Random content covers byte values that
    // text would not.
    QByteArray big(300 * 1024 + 5, Qt::Uninitialized);
    for (char& c : big)
        c = char(QRandomGenerator::global()->bounded(256));
    m.addAttachment(writeFile(QStringLiteral("catalogue.pdf"), big));
    m.setListUnsubscribe(QStringLiteral("mailto:leave@shop.example"),
                         QStringLiteral("https://shop.example/u?e=ann%40example.org"));
    m.setSigner(std::move(signer));
    return m;
}

// What python3-dkim says of the message file: "valid" or "invalid".
QString verify(const QByteArray& message, const DkimSigner& signer)
{
    const QString path = writeFile(QStringLiteral("signed.eml"), message);
    QByteArray out;
    // The script gets the DNS name and record from the signer, so the public key is checked in the
    // form in which it would be published.
    runTestScript(QStringLiteral("dkim_verify.py"), {path, signer.dnsName(), signer.dnsRecord()},
                  &out);
    return QString::fromUtf8(out).trimmed();
}

// The bytes as the session hands them to the server: in small pieces.
QByteArray streamed(const MimeMessage& m)
{
    // A piece of 777 bytes does not line up with the message's lines, so reads end in the middle
    // of them. A result of 0 means the end and a negative one a failure; both leave the loop, and
    // the check after it tells them apart. The size the stream announces has to equal the bytes it
    // gave.
    MimeStream stream;
    EXPECT_EQ(stream.open(m), 0);
    QByteArray out;
    char buffer[777];
    qint64 got = 0;
    while ((got = stream.read(buffer, sizeof buffer)) > 0)
        out.append(buffer, got);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(out.size(), stream.size());
    return out;
}

} // namespace

TEST(DkimCanonicalizationTest, RelaxedBodyInAnyPieces)
{
    // Relaxed form turns each run of spaces and tabs into one space, drops such runs at the end of
    // a line, drops empty lines at the end of the body and ends a body that is not empty with
    // CRLF. So "a  b \t" with three line ends gives "a b" with one, and "x" gains one. A carriage
    // return without a line feed is not a line end, which is why the space before it stays in the
    // last case.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"\r\n\r\n", ""},
        {" \t \r\n", ""},
        {"x", "x\r\n"},
        {"a  b \t\r\n\r\n\r\n", "a b\r\n"},
        {" \tx\t \r\ny", " x\r\ny\r\n"},
        {"a\r\n\r\n b\r\n", "a\r\n\r\n b\r\n"},
        {"a\rb \r\r\n", "a\rb \r\r\n"},
    };
    for (const auto& [body, canonical] : cases) {
        const QByteArray input(body);
        const QByteArray expected =
            QCryptographicHash::hash(QByteArray(canonical), QCryptographicHash::Sha256);
        DkimCanonicalization::RelaxedBodyHash whole;
        whole.add(input);
        EXPECT_EQ(whole.finish(), expected) << body;
        // Fed one byte at a time, the hash has to remember pending spaces, empty lines and a
        // carriage return from one call to the next, as a CR and its LF arrive separately.
        DkimCanonicalization::RelaxedBodyHash bytewise;
        for (const char c : input)
            bytewise.add(&c, 1);
        EXPECT_EQ(bytewise.finish(), expected) << body;
    }
    // The name loses its trailing space and goes to lower case, the folded line is joined, and the
    // inner run of spaces and tabs becomes one space.
    EXPECT_EQ(DkimCanonicalization::relaxedField("Subject ", " Hello\r\n \t World  "),
              QByteArray("subject:Hello World\r\n"));
}

// Bodies far larger than what the hash is handed at a time, with a word longer than that too,
// give the same digest whatever the pieces they come in.
TEST(DkimCanonicalizationTest, LargeBodiesInAnyPieces)
{
    QByteArray body;
    QByteArray canonical;
    // The input and its expected form are built side by side, each line with a double space, a tab
    // and a trailing space to reduce.
    for (int i = 0; i < 4000; ++i) {
        body += "word  " + QByteArray::number(i) + "\tend \r\n";
        canonical += "word " + QByteArray::number(i) + " end\r\n";
    }
    // One word of 40000 characters is longer than the largest fixed piece of 17000, so it spans
    // several calls. Of the two line ends after it one remains.
    body += QByteArray(40000, 'x') + "\r\n\r\n";
    canonical += QByteArray(40000, 'x') + "\r\n";
    const QByteArray expected = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256);
    for (const qsizetype piece : {qsizetype(1), qsizetype(999), qsizetype(17000), body.size()}) {
        DkimCanonicalization::RelaxedBodyHash hash;
        // The last piece is cut to what is left, so the sum of the pieces is the body itself.
        for (qsizetype at = 0; at < body.size(); at += piece)
            hash.add(body.constData() + at, std::min(piece, body.size() - at));
        EXPECT_EQ(hash.finish(), expected) << piece;
    }
}

TEST(DkimSignerTest, KeysThatCannotSignAreRefusedNamingTheFile)
{
    using Kind = DkimTestKeys::Kind;
    const QString rsa = scratch(QStringLiteral("rsa.pem"));
    const QString ed = scratch(QStringLiteral("ed.pem"));
    const QString small = scratch(QStringLiteral("small.pem"));
    const QString ec = scratch(QStringLiteral("ec.pem"));
    // Asserted, not just expected: without these files the cases below would fail for the wrong
    // reason.
    ASSERT_TRUE(DkimTestKeys::write(Kind::Rsa2048, rsa));
    ASSERT_TRUE(DkimTestKeys::write(Kind::Ed25519, ed));
    ASSERT_TRUE(DkimTestKeys::write(Kind::Rsa1024, small));
    ASSERT_TRUE(DkimTestKeys::write(Kind::EcP256, ec));
    const QString garbage = writeFile(QStringLiteral("garbage.pem"), "not a key\n");
    // Named but not written, so load meets a missing file here and an unusable one with
    // garbage.pem.
    const QString missing = scratch(QStringLiteral("missing.pem"));

    EXPECT_EQ(DkimSigner::load("shop.example", "s1", rsa)->algorithm(),
              DkimSigner::Algorithm::RsaSha256);
    EXPECT_EQ(DkimSigner::load("shop.example", "s1", ed)->algorithm(),
              DkimSigner::Algorithm::Ed25519Sha256);

    // A load that must fail, with the error number it has to give and a piece of text its
    // description has to contain.
    struct Refusal
    {
        QString domain, selector, file;
        long long number;
        QString says;
    };
    // The first two errors must name the file, and the next two must say what is wrong with the
    // key. The last two rows use the good RSA key, so the domain with a space and the empty
    // selector are the sole reasons to refuse.
    const Refusal refusals[] = {
        {"shop.example", "s1", missing, ErrorCode::FileNotFound, missing},
        {"shop.example", "s1", garbage, ErrorCode::InvalidArgument, garbage},
        {"shop.example", "s1", small, ErrorCode::InvalidArgument, "1024 bits"},
        {"shop.example", "s1", ec, ErrorCode::InvalidArgument, "neither an RSA nor an Ed25519"},
        {"shop example", "s1", rsa, ErrorCode::InvalidArgument, "domain"},
        {"shop.example", "", rsa, ErrorCode::InvalidArgument, "selector"},
    };
    for (const Refusal& r : refusals) {
        try {
            DkimSigner::load(r.domain, r.selector, r.file);
            ADD_FAILURE() << "accepted " << r.file.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), r.number) << r.file.toStdString();
            EXPECT_TRUE(error.description().contains(r.says)) << error.description().toStdString();
        }
    }
}

TEST(DkimSignerTest, DnsRecordToPublish)
{
    const auto rsa = signerOf(DkimTestKeys::Kind::Rsa2048);
    // The name is the selector, then _domainkey, then the domain in lower case, although signerOf
    // gives it as Shop.Example.
    EXPECT_EQ(rsa->dnsName(), QStringLiteral("mail2026._domainkey.shop.example"));
    const QString record = rsa->dnsRecord();
    ASSERT_TRUE(record.startsWith(QStringLiteral("v=DKIM1; k=rsa; p="))) << record.toStdString();
    // Takes everything after the first "p=", so the value stays whole even if the same two
    // characters turn up in the base64 text.
    const QByteArray der =
        QByteArray::fromBase64(record.section(QStringLiteral("p="), 1).toLatin1());
    // The modulus of such a key takes 256 bytes by itself, so a longer value must hold more than
    // that.
    EXPECT_GT(der.size(), 256); // a SubjectPublicKeyInfo of a 2048-bit key
    EXPECT_EQ(der.at(0), '\x30');

    const auto ed = signerOf(DkimTestKeys::Kind::Ed25519);
    const QString edRecord = ed->dnsRecord();
    ASSERT_TRUE(edRecord.startsWith(QStringLiteral("v=DKIM1; k=ed25519; p=")));
    // An Ed25519 key is published as its 32 raw bytes, without the structure that surrounds the
    // RSA key.
    EXPECT_EQ(QByteArray::fromBase64(edRecord.section(QStringLiteral("p="), 1).toLatin1()).size(),
              32);
}

TEST(DkimSignerTest, SignedCopiesVerifiedIndependentlyAndFailOnceAltered)
{
    for (const auto kind : {DkimTestKeys::Kind::Rsa2048, DkimTestKeys::Kind::Ed25519}) {
        const auto signer = signerOf(kind);
        const MimeMessage m = signedMessage(signer);
        const QByteArray message = streamed(m);
        // The signature has to be the first field, ahead of those it signs.
        ASSERT_TRUE(message.startsWith("DKIM-Signature: v=1; a=")) << message.left(200).constData();
        const ParsedMail mail = parseMail(message);
        const QByteArray signature = mail.top.header("dkim-signature");
        EXPECT_TRUE(signature.contains(kind == DkimTestKeys::Kind::Ed25519 ? "a=ed25519-sha256"
                                                                           : "a=rsa-sha256"));
        EXPECT_TRUE(signature.contains("c=relaxed/relaxed"));
        EXPECT_TRUE(signature.contains("d=shop.example"));
        EXPECT_TRUE(signature.contains("s=mail2026"));
        // From, Reply-To, To, Cc and Subject are named again at the end, beyond the fields the
        // message has; Cc is not in it at all. A name without a field signs its absence, so adding
        // such a field later breaks the signature.
        EXPECT_TRUE(signature.contains("h=from:reply-to:to:subject:date:message-id:mime-version:"
                                       "content-type:list-unsubscribe:list-unsubscribe-post:"
                                       "from:reply-to:to:cc:subject;"))
            << signature.constData();
        EXPECT_EQ(verify(message, *signer), QStringLiteral("valid"));

        // One character of the body changed: the body hash no longer matches.
        QByteArray body = message;
        // The assertion makes sure the word was found in readable form; otherwise the next line
        // would write outside the text.
        const qsizetype at = body.indexOf("Hello");
        ASSERT_GT(at, 0);
        body[at] = 'J';
        EXPECT_EQ(verify(body, *signer), QStringLiteral("invalid"));
        // A signed header changed: the signature no longer matches.
        QByteArray header = message;
        // The check after this proves that the replacement took place. Without it, a changed
        // header layout would leave the message as signed.
        header.replace("List-Unsubscribe: <mailto:leave@", "List-Unsubscribe: <mailto:stay@");
        ASSERT_NE(header, message);
        EXPECT_EQ(verify(header, *signer), QStringLiteral("invalid"));
    }
}

TEST(DkimSignerTest, HeaderFieldsAddedOrChangedOnTheWayBreakTheSignature)
{
    const auto signer = signerOf(DkimTestKeys::Kind::Ed25519);
    const QByteArray message = streamed(signedMessage(signer));
    ASSERT_EQ(verify(message, *signer), QStringLiteral("valid"));
    // Two past the match, so the header half keeps the line end of its last field and the other
    // half starts with the empty line. Joined again they give the whole message, and a field put
    // in front of the header stays well formed.
    const qsizetype bodyStart = message.indexOf("\r\n\r\n") + 2;
    struct Change
    {
        const char* what;
        QByteArray from; // replaced by to in the header; "": to put before the header, where
        QByteArray to;   // a relay adds its fields (a verifier reads fields from the bottom up)
    };
    // A verifier takes fields of one name from the bottom up, so the original Subject answers the
    // first mention in the signature and an added one on top the second. At signing the second was
    // absent, hence the mismatch. The Cc case works the same way with no original at all.
    const Change changes[] = {
        {"Reply-To changed", "Reply-To: reply@shop.example", "Reply-To: thief@evil.example"},
        {"a second Subject", "", "Subject: Urgent: confirm your password\r\n"},
        {"a second From", "", "From: Bank <help@bank.example>\r\n"},
        {"a second To", "", "To: someone@else.example\r\n"},
        {"a second Reply-To", "", "Reply-To: thief@evil.example\r\n"},
        {"a Cc added", "", "Cc: thief@evil.example\r\n"},
    };
    for (const Change& change : changes) {
        QByteArray header = message.left(bodyStart);
        if (change.from.isEmpty())
            header.prepend(change.to);
        else
            header.replace(change.from, change.to);
        // Guards against a replacement that matches nothing, which would pass an unchanged header
        // to the verifier.
        ASSERT_NE(header, message.left(bodyStart)) << change.what;
        EXPECT_EQ(verify(header + message.mid(bodyStart), *signer), QStringLiteral("invalid"))
            << change.what;
    }
    // A field the signature leaves out may still be added (relays add Received and the like).
    const QByteArray relayed = "Received: from relay.example by mx.example\r\n" + message;
    // Received is not among the signed names, so the verifier ignores it and the signature still
    // holds.
    EXPECT_EQ(verify(relayed, *signer), QStringLiteral("valid"));
}
