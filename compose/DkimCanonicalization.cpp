/*
 * Brings header fields and bodies into the form that DKIM signs. headerFields() cuts a header
 * block into raw fields and relaxedField() normalizes one of them. RelaxedBodyHash hashes a body
 * while it streams past: it holds back white space and line ends until the next byte shows whether
 * they count, so a piece may end anywhere, even between CR and LF. finish() settles what is still
 * held back.
 */
#include "compose/DkimCanonicalization.h"

namespace corvane::DkimCanonicalization {

QList<QPair<QByteArray, QByteArray>> headerFields(const QByteArray& block)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    qsizetype start = 0;
    while (start < block.size()) {
        qsizetype end = block.indexOf("\r\n", start);
        if (end < 0)
            end = block.size();
        const QByteArray line = block.mid(start, end - start);
        start = end + 2;
        if (line.isEmpty())
            break;
        // A line that begins with white space continues the field before it; its CR LF is kept, so
        // the value stays as it was folded.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty()) {
            fields.last().second += "\r\n" + line;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        fields.append({line.left(colon), line.mid(colon + 1)});
    }
    return fields;
}

QByteArray relaxedField(const QByteArray& name, const QByteArray& value)
{
    QByteArray out = name.trimmed().toLower() + ':';
    bool space = false;
    bool started = false;
    for (const char c : value) {
        // Dropping CR and LF unfolds the value; the white space after them still counts as a
        // space. "a", CR LF, tab, "b" gives "a b".
        if (c == '\r' || c == '\n')
            continue;
        if (c == ' ' || c == '\t') {
            space = true;
            continue;
        }
        if (space && started)
            out += ' ';
        space = false;
        started = true;
        out += c;
    }
    return out + "\r\n";
}

RelaxedBodyHash::RelaxedBodyHash()
    : m_hash(QCryptographicHash::Sha256)
{
}

void RelaxedBodyHash::write(const char* data, qsizetype size)
{
    m_hash.addData(QByteArrayView(data, size));
}

void RelaxedBodyHash::flushLineEnds()
{
    for (; m_pendingLineEnds > 0; --m_pendingLineEnds)
        write("\r\n", 2);
}

void RelaxedBodyHash::add(const char* data, qsizetype size)
{
    // Runs of ordinary characters go to the hash in one call; only white space and line ends
    // are looked at one by one.
    qsizetype run = -1;
    auto endRun = [&](qsizetype at) {
        if (run >= 0)
            write(data + run, at - run);
        run = -1;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n') {
                m_pendingSpace = false; // white space before a line end is dropped
                ++m_pendingLineEnds;
                continue;
            }
            // The CR was not part of a line end, so it is content: what was held back goes out
            // before it, line ends first, because the space came after them.
            flushLineEnds();
            if (m_pendingSpace)
                write(" ", 1);
            m_pendingSpace = false;
            write("\r", 1);
            m_hasContent = true;
        }
        if (c == '\r' || c == ' ' || c == '\t') {
            endRun(i);
            if (c == '\r')
                m_pendingCr = true;
            else
                m_pendingSpace = true;
            continue;
        }
        if (run < 0) {
            flushLineEnds();
            if (m_pendingSpace)
                write(" ", 1);
            m_pendingSpace = false;
            m_hasContent = true;
            run = i;
        }
    }
    endRun(size);
}

QByteArray RelaxedBodyHash::finish()
{
    if (m_pendingCr) {
        m_pendingCr = false;
        flushLineEnds();
        if (m_pendingSpace)
            write(" ", 1);
        m_pendingSpace = false;
        write("\r", 1);
        m_hasContent = true;
    }
    // Trailing white space on the last line goes, as before any line end.
    if (m_hasContent)
        write("\r\n", 2);
    m_pendingLineEnds = 0;
    return m_hash.result();
}

} // namespace corvane::DkimCanonicalization
