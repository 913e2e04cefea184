#include "battle/simulation/config/StatementReader.h"

namespace {

bool IsDelimiter(int c) { return c == ';' || c == '{' || c == '}'; }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

}  // namespace

// Files were read in text mode, where CR LF reads as LF; dropping the CR here
// gives the same statements and lines for either line end.
int StatementReader::ReadByte() {
    int c = getc(file_);
    if (c == EOF) return ferror(file_) ? kError : kEnd;
    if (c == '\r') {
        int next = getc(file_);
        if (next == '\n') {
            c = '\n';
        } else if (next != EOF) {
            ungetc(next, file_);
        }
    }
    if (observer_) observer_->OnByte(static_cast<unsigned char>(c), line_);
    return c;
}

ReadStep StatementReader::Stop(ReadResult result, int firstLine) {
    finished_ = true;
    return {result, buffer_, firstLine, line_};
}

ReadStep StatementReader::Next() {
    if (finished_) {
        buffer_.clear();
        return Stop(ReadResult::End, line_);
    }
    if (skipRest_) {
        skipRest_ = false;
        buffer_.clear();
        int stop = SkipRestOfStatement();
        if (stop == kEnd) return Stop(ReadResult::End, line_);
        if (stop == kError) return Stop(ReadResult::ReadError, line_);
    }
    for (;;) {
        buffer_.clear();
        int c;
        do {
            c = ReadByte();
            if (c == kEnd) return Stop(ReadResult::End, line_);
            if (c == kError) return Stop(ReadResult::ReadError, line_);
            // Between statements a lone CR is a blank that counts no line.
            if (c == '\n') ++line_;
        } while (c == ' ' || c == '\t' || IsLineEnd(c));

        int firstLine = line_;
        buffer_.push_back(static_cast<char>(c));
        for (;;) {
            if (IsDelimiter(static_cast<unsigned char>(buffer_.back()))) {
                return {ReadResult::Statement, buffer_, firstLine, line_};
            }
            // A comment counts only as a statement's first two bytes.
            if (buffer_ == "/*" || buffer_ == "//") {
                bool block = buffer_[1] == '*';
                int stop = block ? SkipBlockComment() : SkipLineComment();
                if (stop == kError) return Stop(ReadResult::ReadError, firstLine);
                if (stop == kEnd) return Stop(block ? ReadResult::UnclosedComment : ReadResult::End, firstLine);
                break;
            }
            c = ReadByte();
            if (c == kEnd) return Stop(ReadResult::EndInStatement, firstLine);
            if (c == kError) return Stop(ReadResult::ReadError, firstLine);
            if (IsLineEnd(c)) {
                buffer_.push_back(' ');
                ++line_;
            } else {
                buffer_.push_back(c == '\t' ? ' ' : static_cast<char>(c));
            }
            if (buffer_.size() >= kMaxStatementLength) {
                // The rest of it is skipped on the next call, unless the byte
                // that broke the limit ended it.
                skipRest_ = !IsDelimiter(static_cast<unsigned char>(buffer_.back()));
                return {ReadResult::TooLong, buffer_, firstLine, line_};
            }
        }
    }
}

// The search starts after the opening "/*", so "/*/" does not close it.
int StatementReader::SkipBlockComment() {
    int previous = 0;
    for (;;) {
        int c = ReadByte();
        if (c < 0) return c;
        if (IsLineEnd(c)) ++line_;
        if (previous == '*' && c == '/') return 0;
        previous = c;
    }
}

int StatementReader::SkipLineComment() {
    for (;;) {
        int c = ReadByte();
        if (c < 0) return c;
        if (IsLineEnd(c)) {
            ++line_;
            return 0;
        }
    }
}

int StatementReader::SkipRestOfStatement() {
    for (;;) {
        int c = ReadByte();
        if (c < 0) return c;
        if (IsLineEnd(c)) ++line_;
        if (IsDelimiter(c)) return 0;
    }
}
