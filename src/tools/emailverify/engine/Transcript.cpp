#include "tools/emailverify/engine/Transcript.h"

#include "core/SafeText.h"
#include "core/Text.h"

namespace lp::emailverify {

void Transcript::Say(std::string_view text) {
    m_sink(ToCrLf(text));
}

void Transcript::Sent(std::string_view command) {
    if (m_verbose) {
        m_sink(std::string(command));
    }
}

void Transcript::Received(std::string_view line) {
    if (m_verbose) {
        m_sink(ToCrLf(SafeText(line)));
    }
}

}  // namespace lp::emailverify
