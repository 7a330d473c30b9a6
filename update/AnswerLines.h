// The lines of an update answer's body, read the same way from a connection and from bytes
// already received (a signed answer is read whole before any of it is believed).
#ifndef FENWIX_UPDATE_ANSWER_LINES_H
#define FENWIX_UPDATE_ANSWER_LINES_H

#include "core/Socket.h"
#include "core/String.h"
#include "core/Vector.h"

#include <cstddef>
#include <string>

namespace update {

class LineSource {
public:
    // The next line without its line end; EOFException when no byte is left.
    virtual core::String readLine() = 0;

protected:
    ~LineSource() = default;
};

class StreamLines final : public LineSource {
public:
    explicit StreamLines(core::SocketInputStream& in) : in_(in) {}
    core::String readLine() override { return in_.readLine(); }

private:
    core::SocketInputStream& in_;
};

// Lines of text as SocketInputStream::readLine cuts them: LF, CR LF or a lone CR end a line, and
// a last line without a line end is a line.
class TextLines final : public LineSource {
public:
    explicit TextLines(const std::string& text) : text_(text) {}
    core::String readLine() override;
    // Where the next line starts.
    std::size_t offset() const { return at_; }
    bool atEnd() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

struct UpdateAnswer;

// Reads the body from the marker to the last ad group (see readUpdateAnswer). False when the
// marker is wrong; EOFException when the lines end early.
bool readAnswerLines(LineSource& in, UpdateAnswer* answer, core::Vector* ads);

}  // namespace update

#endif
