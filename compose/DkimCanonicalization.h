#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>

namespace corvane {

/// The "relaxed" canonicalization of DKIM (RFC 6376, 3.4.2 and 3.4.4).
namespace DkimCanonicalization {

/// The fields of a header block (CR LF line ends), in order: name and raw value (what follows
/// the colon, folding kept, without the final CR LF).
QList<QPair<QByteArray, QByteArray>> headerFields(const QByteArray& block);

/// One field in relaxed form: the name in lower case, ":", the value unfolded with runs of
/// spaces and tabs made one space and none at either end, then CR LF.
QByteArray relaxedField(const QByteArray& name, const QByteArray& value);

/// The SHA-256 of a body in relaxed form, fed in pieces of any size: white space at line ends
/// removed, other runs of it made one space, empty lines at the end dropped, and a non-empty
/// body ending with one CR LF. Memory stays flat whatever the body's size.
class RelaxedBodyHash
{
public:
    RelaxedBodyHash();
    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    /// The digest (raw 32 bytes); the hash takes no more input after it.
    QByteArray finish();

private:
    void write(const char* data, qsizetype size);
    void flushLineEnds();

    QCryptographicHash m_hash;
    qsizetype m_pendingLineEnds = 0; // CR LF held back: they count only when content follows
    bool m_pendingSpace = false;
    bool m_pendingCr = false;
    bool m_hasContent = false;
};

} // namespace DkimCanonicalization
} // namespace corvane
