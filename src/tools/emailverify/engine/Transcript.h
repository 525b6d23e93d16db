#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lp::emailverify {

// The run's result text as it grows: every piece goes to the sink (the page's text, the command line's
// report) with CR LF line ends.
class Transcript final {
public:
    using Sink = std::function<void(const std::string& text)>;

    Transcript(Sink sink, bool verbose) : m_sink(std::move(sink)), m_verbose(verbose) {}

    // A message of the tool's own; its line feeds become CR LF.
    void Say(std::string_view text);
    // A command sent, shown in Verbose mode.
    void Sent(std::string_view command);
    // A line received, shown in Verbose mode through SafeText: nothing the server sends reaches the
    // window or a terminal raw.
    void Received(std::string_view line);

    bool Verbose() const { return m_verbose; }

private:
    Sink m_sink;
    bool m_verbose;
};

}  // namespace lp::emailverify
