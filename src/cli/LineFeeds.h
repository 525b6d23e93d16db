#pragma once

#include <streambuf>

namespace lp::cli {

// Passes everything to another stream buffer but a CR that comes just before an LF: the reports' CR LF
// become plain line feeds for `--lf`. A lone CR passes.
class LineFeedBuffer final : public std::streambuf {
public:
    explicit LineFeedBuffer(std::streambuf* target) : m_target(target) {}
    ~LineFeedBuffer() override {
        if (m_heldCr) {
            m_target->sputc('\r');
        }
        m_target->pubsync();
    }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char c = traits_type::to_char_type(ch);
        if (m_heldCr && c != '\n' && m_target->sputc('\r') == traits_type::eof()) {
            return traits_type::eof();
        }
        m_heldCr = c == '\r';
        if (m_heldCr) {
            return ch;
        }
        return m_target->sputc(c);
    }
    int sync() override { return m_target->pubsync(); }

private:
    std::streambuf* m_target;
    bool m_heldCr = false;
};

}  // namespace lp::cli
