/*
 * Holds one text and splits it into lines only when a line method is first called. The split is
 * cached, and SetData is the one place that replaces the text and drops the cache, so FileLoad,
 * FromSQLChunk and SQLLoad all end there. They gather the new content completely first, which is
 * why a failed load leaves the old text in place.
 */
#include "quillet/Text.h"

#include "quillet/DocTable.h"
#include "quillet/Error.h"
#include "quillet/FastCat.h"
#include "quillet/FileIo.h"
#include "quillet/Utf8.h"

#include <exception>

namespace quillet {

void Text::SetData(std::string data)
{
    m_data = std::move(data);
    m_cacheValid = false;
    m_lineCache.clear();
    // clear alone would keep the memory of the old cache until the next split.
    m_lineCache.shrink_to_fit();
}

void Text::FileSave(const std::string& filePath) const
{
    std::string out;
    out.reserve(m_data.size() + 2);
    out += m_data;
    // Written even after an empty text or one that already ends in CR LF; FileLoad takes exactly
    // one off again.
    out += "\r\n";
    detail::writeFileBytes(filePath, out);
}

bool Text::FileLoad(const std::string& filePath)
{
    std::string text;
    try {
        text = utf8::fromFileBytes(detail::readFileBytes(filePath));
    } catch (const std::exception&) {
        return false;
    }
    FastCat acc;
    // Empty lines are kept here. Each line is followed by CR LF, so a non-empty result ends in a
    // surplus one that is cut off below.
    for (const std::string_view line : detail::splitFileLines(text))
        acc.Cat(line, true);
    std::string result = acc.Data();
    if (!result.empty())
        result.resize(result.size() - 2);
    SetData(std::move(result));
    return true;
}

void Text::buildCache() const
{
    // The flag is needed because an empty cache is also the correct result for an empty text. This
    // const method writes to mutable members, so threads sharing one object need a lock even for
    // reading lines.
    if (m_cacheValid)
        return;
    m_lineCache.clear();
    if (!m_data.empty()) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t pos = m_data.find("\r\n", start);
            if (pos == std::string::npos) {
                // When the text ends in CR LF, start equals the size here, which is allowed and
                // adds an empty line: "a" CR LF gives "a" and "".
                m_lineCache.emplace_back(m_data, start);
                break;
            }
            m_lineCache.emplace_back(m_data, start, pos - start);
            start = pos + 2;
        }
    }
    m_cacheValid = true;
}

std::vector<std::string> Text::Lines() const
{
    buildCache();
    return m_lineCache;
}

std::optional<std::string> Text::Line(std::size_t lineNo) const
{
    buildCache();
    if (lineNo == 0 || lineNo > m_lineCache.size())
        return std::nullopt;
    return m_lineCache[lineNo - 1];
}

std::size_t Text::LineCount() const
{
    buildCache();
    return m_lineCache.size();
}

void Text::FromSQLChunk(const std::vector<std::string>& chunkData)
{
    FastCat acc;
    // Chunks are joined with nothing between them, and delimiters doubled by ToSQLChunks stay
    // doubled.
    for (const std::string& chunk : chunkData)
        acc.Concatenate(chunk);
    SetData(acc.Data());
}

std::vector<std::string> Text::ToSQLChunks(std::size_t chunkSize,
                                           const std::string& sqlDelimiter) const
{
    if (chunkSize == 0)
        throw Error(Error::DivisionByZero, "Division by zero: the chunk size is 0");
    std::vector<std::string> chunks;
    const std::string_view data = m_data;
    // There is always at least one chunk. With a size of 4, 10 characters give 4, 4 and 2, while 8
    // give 4, 4 and an empty one.
    const std::size_t count = utf8::length(data) / chunkSize + 1;
    chunks.reserve(count);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = utf8::advance(data, pos, chunkSize);
        chunks.emplace_back(data.substr(pos, end - pos));
        pos = end;
    }
    // Doubling comes after the cutting, so a chunk can grow beyond chunkSize. With "'" as the
    // delimiter, "it's" becomes "it''s"; the search resumes behind each hit, so added copies are
    // not doubled again.
    if (!sqlDelimiter.empty()) {
        for (std::string& chunk : chunks) {
            std::string doubled;
            std::size_t start = 0;
            for (std::size_t hit; (hit = chunk.find(sqlDelimiter, start)) != std::string::npos;
                 start = hit + sqlDelimiter.size()) {
                doubled.append(chunk, start, hit - start);
                doubled += sqlDelimiter;
                doubled += sqlDelimiter;
            }
            doubled.append(chunk, start);
            chunk = std::move(doubled);
        }
    }
    return chunks;
}

bool Text::SQLSave(const std::string& tableName, const std::string& docId, std::size_t maxLength,
                   sqlite3* connection)
{
    try {
        // No delimiter is passed, so the text is handed over unchanged. The cutting happens inside
        // the try, which turns a maxLength of 0 into a false result with a message.
        detail::saveChunks(connection, tableName, docId, ToSQLChunks(maxLength));
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return false;
    }
    m_lastError.clear();
    return true;
}

bool Text::SQLLoad(const std::string& tableName, const std::string& docId, sqlite3* connection)
{
    try {
        const std::vector<std::string> rows = detail::loadChunks(connection, tableName, docId);
        // An empty text is saved as one empty chunk, so having no rows is treated as a missing
        // document.
        if (rows.empty()) {
            m_lastError = "No document '" + docId + "' in " + tableName;
            return false;
        }
        FromSQLChunk(rows);
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return false;
    }
    m_lastError.clear();
    return true;
}

} // namespace quillet
