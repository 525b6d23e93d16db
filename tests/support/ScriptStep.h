#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lp::test {

// One thing a scripted server does on a connection, in order. Bytes are exact: nothing is added.
struct Step {
    enum class Kind {
        Send,        // bytes
        SendSlowly,  // bytes, one at a time, `delay` after each
        Sleep,       // delay
        ExpectLine,  // read up to and including the next line feed (or to the end of the stream)
        Read,        // read `count` bytes (or to the end of the stream)
        Close,       // half-close, take what the client still sends until it closes, then close
        Abort,       // close with a reset (RST) at once
        Silent,      // say nothing and keep the connection until the server stops
        Flood,       // send bytes over and over until the client goes or the server stops
        Trickle,     // send bytes, wait `delay`, and again, until the client goes or the server stops
    };

    Kind kind = Kind::Send;
    std::string bytes;
    std::chrono::milliseconds delay{0};
    std::size_t count = 0;

    static Step Send(std::string bytes) { return {Kind::Send, std::move(bytes), {}, 0}; }
    static Step SendSlowly(std::string bytes, std::chrono::milliseconds perByte) {
        return {Kind::SendSlowly, std::move(bytes), perByte, 0};
    }
    static Step Sleep(std::chrono::milliseconds delay) { return {Kind::Sleep, {}, delay, 0}; }
    static Step ExpectLine() { return {Kind::ExpectLine, {}, {}, 0}; }
    static Step Read(std::size_t count) { return {Kind::Read, {}, {}, count}; }
    static Step Close() { return {Kind::Close, {}, {}, 0}; }
    static Step Abort() { return {Kind::Abort, {}, {}, 0}; }
    static Step Silent() { return {Kind::Silent, {}, {}, 0}; }
    static Step FloodUntilClosed(std::string bytes) { return {Kind::Flood, std::move(bytes), {}, 0}; }
    static Step TrickleUntilClosed(std::string bytes, std::chrono::milliseconds every) {
        return {Kind::Trickle, std::move(bytes), every, 0};
    }
};

// What the server does on one connection. A script that runs out closes as Step::Close does.
using Script = std::vector<Step>;

}  // namespace lp::test
