#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lp::throughput {

// The longest reference taken from the document.
inline constexpr std::size_t kMaxReference = 260;

// The objects a document refers to, in document order. The document is read as HTML reads its tags
// (WHATWG HTML 13.2.5): each start tag's attributes as name = value, the value in double or single quotes
// or unquoted up to a blank or ">", the first of two attributes of one name kept; comments, doctypes, end
// tags and the text of script, style and the like hold no tags. Taken: the values of the attributes "src",
// "background", "codebase" and "url", and the URL of a <meta http-equiv="refresh"> ("5; url=next.html").
// Values are cut at kMaxReference characters; empty ones are passed over.
std::vector<std::string> FindEmbeddedObjects(std::string_view document);

}  // namespace lp::throughput
