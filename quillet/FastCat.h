#pragma once

#include "quillet/Export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillet {

/// Accumulates a long text from many pieces, appending each piece in place (amortised
/// constant time). Optionally bound to a file (Filename or Temporary): then at most BlockSize
/// bytes of text stay in memory between calls, everything before them is written to the file
/// in blocks, and the file holds the complete text once the object is released or Close()d.
/// It can count CR LF pairs and call BreakReached every BreakLine lines.
class QUILLET_API FastCat
{
public:
    /// Spill block size in bytes.
    static constexpr std::size_t BlockSize = 4096;

    /// An empty accumulator in memory mode.
    FastCat() = default;

    /// Finishes a bound file: a temporary file is closed and deleted, any other receives the
    /// rest of the text. Write errors at this point are ignored; call Close() to see them.
    ~FastCat();

    FastCat(const FastCat&) = delete;
    FastCat& operator=(const FastCat&) = delete;

    /// Whether binding a file keeps its content and appends (true) or starts it afresh.
    bool AppendFile() const noexcept { return m_appendFile; }
    /// Sets AppendFile; it takes effect at the next Filename assignment.
    void SetAppendFile(bool append) noexcept { m_appendFile = append; }

    /// CR LF pairs counted so far (counted only while BreakLine is not 0).
    std::int64_t LineNo() const noexcept { return m_lineNo; }
    /// Sets the line counter.
    void SetLineNo(std::int64_t lineNo) noexcept { m_lineNo = lineNo; }

    /// BreakReached is called each time LineNo reaches a multiple of this; 0 switches off.
    std::int64_t BreakLine() const noexcept { return m_breakLine; }
    /// Sets BreakLine.
    void SetBreakLine(std::int64_t breakLine) noexcept { m_breakLine = breakLine; }

    /// Sets the callback for BreakReached (may be empty).
    void SetBreakReached(std::function<void()> handler) { m_breakReached = std::move(handler); }

    /// Whether the bound file is a temporary file, deleted (never completed) on release.
    bool Temporary() const noexcept { return m_temporary; }
    /// True: when no file is open, binds a new file with an eight-hex-digit name in the
    /// system's temporary folder, created exclusively with owner-only permissions (0600);
    /// ignored while a file is open. False: the open file stays bound and will be kept.
    void SetTemporary(bool temporary);

    /// The bound file's path; empty when none.
    const std::string& Filename() const noexcept { return m_filename; }
    /// Finishes a previously bound file (as on release) and starts from an empty text; then,
    /// for a non-empty name, opens the file (deleting an existing one unless AppendFile).
    /// When the file cannot be opened, LastError() says why and the object stays in memory mode.
    void SetFilename(const std::string& filename);

    /// True while a file is bound and open.
    bool IsFileOpen() const noexcept { return m_fd >= 0; }

    /// Description of the last failure to open a file; empty when none.
    const std::string& LastError() const noexcept { return m_lastError; }

    /// The complete text: in file mode the file's content followed by the text in memory.
    std::string Data() const;
    /// Replaces the text held in memory; in file mode what was written to the file stays.
    void SetData(std::string_view text);

    /// Appends `source`, then CR LF when addCrLf is true.
    void Cat(std::string_view source, bool addCrLf = false);

    /// Appends `source` and counts its CR LF pairs when BreakLine is not 0.
    void Concatenate(std::string_view source);

    /// Bytes of text currently held in memory (at most BlockSize in file mode).
    std::size_t BufferedSize() const noexcept { return m_buffer.size(); }

    /// Finishes a bound file as on release and returns to memory mode with an empty text.
    /// Throws Error 75 when the rest cannot be written.
    void Close();

private:
    void spill();
    void appendToFile(std::string_view source);
    void finishFile();
    void countLines(std::string_view source);

    bool m_appendFile = false;
    std::int64_t m_lineNo = 0;
    std::int64_t m_breakLine = 0;
    std::function<void()> m_breakReached;
    std::string m_filename;
    int m_fd = -1;
    std::string m_buffer;
    bool m_temporary = false;
    std::string m_lastError;
};

} // namespace quillet
