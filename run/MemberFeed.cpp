#include "run/MemberFeed.h"

#include "core/Error.h"
#include "datastore/CaseFold.h"
#include "run/MemberClaims.h"
#include "run/RecipientCheck.h"

namespace corvane {
namespace {

// Members skipped one after another before the engine lets the window breathe.
constexpr int SkipsPerTurn = 512;

QString folded(const QString& address)
{
    return address.trimmed().toLower();
}

// As the suppression list compares addresses: letter case ignored in every script.
QString suppressionKey(const QString& address)
{
    return CaseFold::key(address.trimmed());
}

} // namespace

MemberFeed::MemberFeed(const EntryKey& entry, bool continuing, std::function<QStringList()> inHand,
                       QObject* parent)
    : QObject(parent)
    , m_continuing(continuing)
    , m_inHand(std::move(inHand))
    , m_cursor(entry.list, continuing ? std::optional(entry) : std::nullopt)
    , m_entry(entry)
{
}

MemberFeed::~MemberFeed() = default;

void MemberFeed::beginRun()
{
    m_resumeAt.reset();
    m_taken.clear();
    m_takenPage = -1;
}

bool MemberFeed::isTaken(const QString& address)
{
    // Flags read with a page know of every record made before it; addresses taken since are
    // kept here (those still in flight carried over), so a repeated address goes once.
    if (m_takenPage != m_cursor.pageNumber()) {
        m_takenPage = m_cursor.pageNumber();
        m_taken.clear();
        for (const QString& held : m_inHand())
            m_taken.insert(folded(held));
    }
    return m_taken.contains(folded(address));
}

MemberFeed::Next MemberFeed::next()
{
    for (int skipped = 0; !m_cursor.atEnd();) {
        const QString address = m_cursor.current().emailAdd();
        if (m_continuing && (m_cursor.currentRecorded() || isTaken(address))) {
            m_cursor.advance();
            continue;
        }
        if (!RecipientCheck::isSendable(address))
            skipCurrent(QStringLiteral("invalid address"));
        else if (m_cursor.currentSuppressed() || m_suppressedNow.contains(suppressionKey(address)))
            skipCurrent(QStringLiteral("suppressed"));
        else
            return Next::Member;
        if (++skipped == SkipsPerTurn)
            return Next::Later;
    }
    return Next::End;
}

void MemberFeed::take()
{
    if (m_continuing) {
        const QString address = m_cursor.current().emailAdd();
        isTaken(address); // brings the set up to the current page first
        m_taken.insert(folded(address));
    }
    m_cursor.advance();
}

void MemberFeed::skipCurrent(const QString& reason)
{
    const QString address = m_cursor.current().emailAdd();
    const QString shown =
        address.trimmed().isEmpty()
            ? QStringLiteral("member %1 has no address").arg(m_cursor.position() + 1)
            : address;
    emit logLine(QStringLiteral("Skipped (%1): %2").arg(reason, shown));
    markSkipped(address);
    emit skipped(address, reason);
    m_cursor.advance();
}

void MemberFeed::suppressNow(const QString& address)
{
    m_suppressedNow.insert(suppressionKey(address));
}

void MemberFeed::markSkipped(const QString& address)
{
    if (!m_claims)
        return;
    try {
        m_claims->markSkipped(address);
    } catch (const Error& error) {
        emit logLine(QStringLiteral("The skip of %1 could not be written; another sender may "
                                    "skip it again: %2")
                         .arg(address, error.description()));
    }
}

void MemberFeed::putBack(const MemberCursor::Place& place)
{
    if (!m_resumeAt || place.position < m_resumeAt->position)
        m_resumeAt = place;
}

void MemberFeed::rewindToUnsent()
{
    if (m_resumeAt) {
        m_cursor.seek(*m_resumeAt);
        m_resumeAt.reset();
    }
}

void MemberFeed::share(const QString& owner, int leaseSeconds)
{
    m_claims = std::make_unique<MemberClaims>(m_entry, owner, leaseSeconds);
    m_cursor.setPageSource([this](int pageSize) {
        return m_claims ? m_claims->claimNext(pageSize) : std::vector<MemberCursor::Row>();
    });
}

void MemberFeed::unshare()
{
    m_claims.reset();
}

long long MemberFeed::sharedSentTotal()
{
    return m_claims->sentTotal();
}

long long MemberFeed::heldByOthers()
{
    return m_claims->heldByOthers();
}

} // namespace corvane
