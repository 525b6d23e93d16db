#include "support/ParsedOutput.h"

#include <vector>

#include "support/Command.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

// Debian's interpreter: the python3 first on PATH may be another.
constexpr const char* kPython = "/usr/bin/python3";

std::string Query(const std::string& text, const std::string& parse, const std::string& expression) {
    TempDir dir;
    if (!dir.Write("output", text)) {
        return "could not write the output to a file";
    }
    const std::string script =
        "import csv, json, sys\n"
        "try:\n"
        "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n" +
        parse +
        "except Exception as e:\n"
        "    print('unparsable: ' + repr(e), end='')\n"
        "    sys.exit(0)\n"
        "print(eval(sys.argv[2]), end='')\n";
    const CommandResult result = RunCommand({kPython, "-c", script, dir.File("output"), expression});
    return result.Succeeded() ? result.output : "python failed: " + result.output;
}

}  // namespace

std::string JsonQuery(const std::string& json, const std::string& expression) {
    return Query(json, "        d = json.load(f)\n", expression);
}

std::string JsonLinesQuery(const std::string& lines, const std::string& expression) {
    return Query(lines, "        ls = [json.loads(line) for line in f.read().splitlines()]\n", expression);
}

std::string CsvQuery(const std::string& csv, const std::string& expression) {
    return Query(csv,
                 "        reader = csv.DictReader(f, strict=True)\n"
                 "        rows = list(reader)\n"
                 "        header = reader.fieldnames\n",
                 expression);
}

}  // namespace lp::test
