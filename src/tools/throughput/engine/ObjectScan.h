#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lp::throughput {

// The longest reference taken from the document.
inline constexpr std::size_t kMaxReference = 260;

// The objects a document refers to, in document order: at every "=" outside a value already taken whose
// text just before is, in any case, "url", "Background", "frame src", "CODEBASE", "src" or "img src", the
// attribute's value. A value in double (or single) quotes is read to its closing quote; an unquoted one up to
// the next blank or ">". Values are cut at kMaxReference characters; empty ones are passed over.
std::vector<std::string> FindEmbeddedObjects(std::string_view document);

}  // namespace lp::throughput
