/*
 * Keeps one random key as base64 text in a named row of the database. ensure() writes the row if
 * it is absent and hands nothing back; tokenKey() reads it, so programs sharing the database get
 * the stored key even if another one made it.
 */
#include "datastore/DatabaseSecret.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <sodium.h>

namespace corvane::DatabaseSecret {
namespace {

// Part of the stored data: under a changed name, ensure() would make a second key, and tokens
// signed with the first would no longer match.
const QString TokenKeyName = QStringLiteral("token-key");
constexpr int KeyBytes = 32;

} // namespace

void ensure(Database& db)
{
    Statement existing = db.prepare(QStringLiteral("SELECT 1 FROM DatabaseSecret WHERE Name=?"));
    existing.bindText(1, TokenKeyName);
    if (existing.step())
        return;
    // Must come before random bytes are drawn. A repeated call returns 1, which is no failure;
    // only a negative result is.
    if (sodium_init() < 0)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The database's secret cannot be made: no random source."));
    QByteArray key(KeyBytes, '\0');
    randombytes_buf(key.data(), size_t(key.size()));
    // Another program that created it first keeps its secret.
    Statement insert = db.prepare(
        QStringLiteral("INSERT OR IGNORE INTO DatabaseSecret (Name, Secret) VALUES (?, ?)"));
    insert.bindText(1, TokenKeyName).bindText(2, QString::fromLatin1(key.toBase64()));
    insert.exec();
    sodium_memzero(key.data(), size_t(key.size()));
}

QByteArray tokenKey(Database& db)
{
    Statement row =
        db.prepare(QStringLiteral("SELECT Secret FROM DatabaseSecret WHERE Name=? LIMIT 1"));
    row.bindText(1, TokenKeyName);
    const QByteArray key =
        row.step() ? QByteArray::fromBase64(row.text(0).toLatin1()) : QByteArray();
    // A missing row gives an empty key and fails here too, as does a shortened text: 40 characters
    // of base64 hold at most 30 bytes. ensure() looks only for the row, so it does not replace a
    // damaged key.
    if (key.size() != KeyBytes)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The database %1 has no secret for signing its links; it was "
                                   "changed by hand.")
                        .arg(db.filePath()));
    return key;
}

} // namespace corvane::DatabaseSecret
