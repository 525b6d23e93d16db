#include "support/PythonReader.h"

#include "support/Command.h"
#include "support/TempDir.h"

namespace lp::test {

std::string PythonReads(const std::string& reader, const std::string& text, const std::string& expression) {
    TempDir dir;
    if (!dir.Ok() || !dir.Write("data", text)) {
        return "(no temporary file)";
    }
    // Debian's interpreter: a python3 earlier on PATH may be another one.
    static const char* const kProgram =
        "import csv, io, json, sys\n"
        "text = open(sys.argv[1], encoding='utf-8', newline='').read()\n"
        "reader = sys.argv[2]\n"
        "if reader == 'json':\n"
        "    d = json.loads(text)\n"
        "elif reader == 'jsonl':\n"
        "    d = [json.loads(line) for line in text.splitlines()]\n"
        "else:\n"
        "    d = list(csv.DictReader(io.StringIO(text)))\n"
        "print(eval(sys.argv[3]))\n";
    CommandResult result =
        RunCommand({"/usr/bin/python3", "-c", kProgram, dir.File("data"), reader, expression});
    if (!result.output.empty() && result.output.back() == '\n') {
        result.output.pop_back();
    }
    return result.output;
}

}  // namespace lp::test
