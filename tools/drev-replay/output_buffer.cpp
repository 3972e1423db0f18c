/*
 * Characters collect in a fixed buffer that Drain writes out when it is full, flushed or
 * destroyed. The first error is kept, and from then on Drain writes nothing more.
 */
#include "tools/drev-replay/output_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace drev::replay {

OutputBuffer::OutputBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

OutputBuffer::~OutputBuffer() { Drain(); }

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputBuffer::sync() { return Drain() ? 0 : -1; }

bool OutputBuffer::Drain() {
    const char* next = pbase();
    while (error_ == 0 && next < pptr()) {
        // write may take only part of the data, so next moves on by what was taken; after EINTR it
        // stays put and the loop tries again.
        const ssize_t written = write(fd_, next, static_cast<std::size_t>(pptr() - next));
        if (written > 0) next += written;
        else if (written < 0 && errno != EINTR) error_ = errno;
        else if (written == 0) error_ = EIO;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());  // what could not go out is dropped
    return error_ == 0;
}

}  // namespace drev::replay
