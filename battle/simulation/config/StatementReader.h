// Splits configuration-language text into statements, as the parser reads
// them: blanks between statements skipped, comments at a statement's start
// dropped, line ends and TABs inside a statement turned into spaces, lines
// counted. The lint uses the same reader, so it sees what the game sees.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Told of every byte read, with the line it is on (a CR directly before an LF
// is dropped before anyone sees it).
class ByteObserver {
public:
    virtual ~ByteObserver() = default;
    virtual void OnByte(unsigned char byte, int line) = 0;
};

enum class ReadResult {
    Statement,        // text holds a complete statement, delimiter included
    End,              // end of the file between statements or in a line comment
    EndInStatement,   // the file ended before the statement's delimiter
    TooLong,          // the statement reached kMaxStatementLength bytes
    UnclosedComment,  // the file ended inside a block comment
    ReadError,        // the stream failed (a folder, an I/O error)
};

struct ReadStep {
    ReadResult result = ReadResult::End;
    std::string_view text;  // the statement so far; valid until the next call
    int firstLine = 1;      // line of the statement's (or comment's) first byte
    int line = 1;           // the current line when reading stopped
};

class StatementReader {
public:
    // A statement, delimiter included, has fewer bytes than this.
    static constexpr size_t kMaxStatementLength = 3000;

    explicit StatementReader(FILE* file, ByteObserver* observer = nullptr) : file_(file), observer_(observer) {}

    // The next statement, or why reading stopped. After TooLong the next call
    // first skips the rest of that statement; after any other stop it gives End.
    ReadStep Next();

private:
    static constexpr int kEnd = -1;
    static constexpr int kError = -2;

    int ReadByte();
    ReadStep Stop(ReadResult result, int firstLine);
    // Each gives 0 once past its end, or kEnd or kError.
    int SkipBlockComment();
    int SkipLineComment();
    int SkipRestOfStatement();

    FILE* file_;
    ByteObserver* observer_;
    std::string buffer_;
    int line_ = 1;
    bool finished_ = false;
    bool skipRest_ = false;
};
