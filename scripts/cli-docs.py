#!/usr/bin/env python3
"""Writes the man pages and the bash completion of Linkprober from linkprober-cli's own help.

    cli-docs.py --cli PATH --version X.Y.Z --man-dir DIR --gui-template FILE --completion FILE

Run by the build after linkprober-cli is linked, so the pages and the completion always say what the
program answers to `--help` and `TOOL --help`, whatever options its tools gain. Only the standard library.
"""

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass, field

PROGRAM = "linkprober-cli"
OPTION_NAME = re.compile(r"^--?[A-Za-z0-9?][\w-]*$")
# An option line: indented, starting with a dash, its description after a gap of two spaces or more.
OPTION_LINE = re.compile(r"^\s+(-\S.*?)(?:\s{2,}(\S.*))?$")
# An operand line: indented, its name in capitals (HOST, START END), its description after a gap.
OPERAND_LINE = re.compile(r"^\s+([A-Z][A-Z0-9_]*(?: [A-Z][A-Z0-9_]*)*)\s{2,}(\S.*)$")
# A tool in the list: two spaces, its name, a gap, its summary.
ITEM_LINE = re.compile(r"^  ([a-z][a-z0-9-]*)\s+(\S.*)$")


@dataclass
class Option:
    names: list
    metavar: str = ""
    text: str = ""

    def choices(self):
        """The values of `--format text|json|csv`; none for a placeholder such as NAME|INDEX."""
        parts = self.metavar.split("|")
        if len(parts) > 1 and all(re.fullmatch(r"[a-z0-9][a-z0-9-]*", p) for p in parts):
            return parts
        return []


@dataclass
class Help:
    """One help text as blocks: ("usage", text), ("para", text), ("heading", text), ("option", Option),
    ("item", (name, summary)), ("example", text)."""

    blocks: list = field(default_factory=list)

    def of(self, kind):
        return [value for k, value in self.blocks if k == kind]

    def options(self):
        """Every option the help names, in its option lines or only in its usage line."""
        found = {}
        for option in self.of("option"):
            found.setdefault(option.names[-1], option)
        mentioned = [o for usage in self.of("usage") for o in usage_options(usage)]
        # An option named in prose: "(also --timeout SECONDS where the tool has none)".
        for kind, value in self.blocks:
            text = value.text if kind == "option" else value if kind in ("para", "usage") else ""
            for name, metavar in re.findall(r"(?<![\w-])(--[a-z][\w-]*)(?: ([A-Z][A-Z0-9_]*)\b)?", text):
                mentioned.append(Option([name], metavar))
        for option in mentioned:
            if not any(name in o.names for o in found.values() for name in option.names):
                found[option.names[-1]] = option
        return list(found.values())

    def without(self, common):
        """This help less the options it shares with `common` (and a heading left with none of its own)."""
        shared = {name for o in common.of("option") for name in o.names}
        kept = Help()
        dropped_since_heading = False
        for kind, value in self.blocks:
            if kind == "option" and set(value.names) <= shared:
                dropped_since_heading = True
                continue
            if kind == "heading":
                dropped_since_heading = False
            elif kept.blocks and kept.blocks[-1][0] == "heading" and dropped_since_heading:
                kept.blocks.pop()
            kept.blocks.append((kind, value))
        if kept.blocks and kept.blocks[-1][0] == "heading" and dropped_since_heading:
            kept.blocks.pop()
        return kept


def usage_options(usage):
    """The options inside the brackets of a usage line: `[--count N | --endless]` gives two,
    `[-4|-6]` two, and `[--protocol sntp|udp|tcp]` one with its values."""
    options = []
    for group in re.findall(r"\[([^\]]*)\]", usage):
        current = None
        for token in group.split():
            alternatives = token.split("|")
            if all(OPTION_NAME.match(a.split("=", 1)[0]) for a in alternatives):
                for alternative in alternatives:
                    name, _, metavar = alternative.partition("=")
                    current = Option([name], metavar)
                    options.append(current)
            elif token != "|" and current is not None and not current.metavar:
                current.metavar = token
    return options


def parse_option_form(form, text):
    names, metavar = [], []
    for token in re.split(r"[,\s]+", form.strip()):
        name = token.split("=", 1)[0]
        if OPTION_NAME.match(name):
            names.append(name)
            if "=" in token:
                metavar.append(token.split("=", 1)[1])
        elif token:
            metavar.append(token)
    return Option(names, " ".join(metavar), text or "")


def parse_help(text):
    """Splits a help text into blocks, keeping every line somewhere: nothing the help says is lost."""
    help_ = Help()
    last = None  # the block that an indented continuation line belongs to
    for raw in text.splitlines():
        line = raw.rstrip()
        if not line.strip():
            last = None
            continue
        indent = len(line) - len(line.lstrip())
        body = line.strip()
        if body.startswith("Usage:"):
            help_.blocks.append(("usage", body[len("Usage:"):].strip()))
            last = "usage"
        elif last == "usage" and body.startswith(PROGRAM + " "):
            help_.blocks.append(("usage", body))
        elif indent and OPTION_LINE.match(line) and body.startswith("-"):
            form, desc = OPTION_LINE.match(line).groups()
            help_.blocks.append(("option", parse_option_form(form, desc)))
            last = "option"
        elif last == "option" and indent > 2:
            help_.blocks[-1][1].text = (help_.blocks[-1][1].text + " " + body).strip()
        elif indent and OPERAND_LINE.match(line):
            help_.blocks.append(("operand", list(OPERAND_LINE.match(line).groups())))
            last = "operand"
        elif last == "operand" and indent > 2:
            help_.blocks[-1][1][1] += " " + body
        elif indent == 2 and ITEM_LINE.match(line) and not body.startswith(PROGRAM):
            help_.blocks.append(("item", ITEM_LINE.match(line).groups()))
            last = "item"
        elif last == "item" and indent > 2:
            name, summary = help_.blocks[-1][1]
            help_.blocks[-1] = ("item", (name, summary + " " + body))
        elif not indent and body.startswith("Example:"):
            help_.blocks.append(("heading", "Example"))
            help_.blocks.append(("example", body[len("Example:"):].strip()))
            last = None
        elif indent:
            help_.blocks.append(("example", body))
            last = "example"
        elif body.endswith(":") and len(body) < 40:
            help_.blocks.append(("heading", body[:-1]))
            last = None
        elif last == "para":
            kind, previous = help_.blocks[-1]
            help_.blocks[-1] = (kind, previous + "\n" + body)
        else:
            help_.blocks.append(("para", body))
            last = "para"
    # An option line may leave out what the usage line shows it takes (`--ports` of `[--ports FIRST-LAST]`),
    # or name by a placeholder the values the usage line lists (`--protocol P`, `[--protocol sntp|udp|tcp]`).
    from_usage = {name: o for u in help_.of("usage") for o in usage_options(u) for name in o.names}
    for option in help_.of("option"):
        shown = next((from_usage[n] for n in option.names if n in from_usage), None)
        if shown and (not option.metavar or (shown.choices() and not option.choices())):
            option.metavar = shown.metavar
    return help_


def run_help(cli, *args):
    done = subprocess.run([cli, *args, "--help"], capture_output=True, text=True, check=False)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit(f"cli-docs: `{cli} {' '.join(args)} --help` failed ({done.returncode}): {done.stderr}")
    return parse_help(done.stdout)


# --- roff -------------------------------------------------------------------------------------------

def roff(text, whole_words=True):
    """Plain text as roff: backslashes and dashes escaped, no line taken for a request. With
    whole_words, a word with a dash is never broken across lines (`linkprober-cli`, `--max-hops`);
    a piece of a word leaves that to its caller, since the mark only works at a word's start."""
    text = text.replace("\\", "\\e")
    if whole_words:
        text = re.sub(r"(?<!\S)(?=[^\s]*-)", lambda _: "\\%", text)
    text = text.replace("-", "\\-")
    lines = []
    for line in text.split("\n"):
        if line.startswith((".", "'")):
            line = "\\&" + line
        lines.append(line)
    return "\n".join(lines)


def roff_arg(text):
    return '"' + roff(text).replace('"', '""') + '"'


def roff_usage(usage):
    """A synopsis with the option names in bold and the placeholders in italics."""
    out = []
    for token in re.split(r"(\s+)", usage):
        if not token or token.isspace():
            out.append(token)
            continue
        lead = re.match(r"^[\[(|]*", token).group(0)
        tail = re.search(r"[\])|.]*$", token[len(lead):]).group(0)
        core = token[len(lead):len(token) - len(tail)]
        piece = roff(core, whole_words=False)
        if OPTION_NAME.match(core.split("=", 1)[0]) or core == PROGRAM:
            piece = "\\fB" + piece + "\\fR"
        elif re.fullmatch(r"[A-Z][A-Z0-9_@|.]*", core):
            piece = "\\fI" + piece + "\\fR"
        nobreak = "\\%" if "-" in token else ""
        out.append(nobreak + roff(lead, False) + piece + roff(tail, False))
    return "".join(out)


def roff_option(option):
    names = ", ".join("\\fB" + roff(n) + "\\fR" for n in option.names)
    if option.metavar:
        names += " \\fI" + roff(option.metavar) + "\\fR"
    return ".TP\n" + names + "\n" + (roff(option.text) if option.text else "\\&")


def roff_blocks(help_, skip=("usage", "item")):
    out = []
    for index, (kind, value) in enumerate(help_.blocks):
        if kind in skip:
            continue
        following = help_.blocks[index + 1][0] if index + 1 < len(help_.blocks) else None
        if kind == "heading" and following in skip:
            continue  # the heading of what another section shows (the list of tools)
        if kind == "para":
            # The help's lines are statements of their own: each keeps its line, but one the help broke
            # for the terminal's width (the next starts in lower case or with an option) flows on.
            statements = []
            for line in value.split("\n"):
                if statements and re.match(r"[a-z-]", line):
                    statements[-1] += " " + line
                else:
                    statements.append(line)
            out.append(".PP\n" + "\n.br\n".join(roff(line) for line in statements))
        elif kind == "heading":
            out.append(".PP\n.B " + roff_arg(value))
        elif kind == "option":
            out.append(roff_option(value))
        elif kind == "operand":
            out.append(".TP\n\\fI" + roff(value[0]) + "\\fR\n" + roff(value[1]))
        elif kind == "example":
            out.append(".PP\n.RS\n.nf\n" + roff(value) + "\n.fi\n.RE")
    return "\n".join(out)


def roff_program(name):
    """"(linkprober-cli NAME)" in bold within its brackets. The no-break mark leads the whole word: after
    the "(" it would be a hyphenation point, and a line could end in "(-" before the program name."""
    return "\\%(\\fB" + roff(PROGRAM, whole_words=False) + " " + roff(name) + "\\fR)"


def title(summary):
    """"Ping: echo requests ..." is the page Ping."""
    return summary.split(":", 1)[0] if ":" in summary else summary


def cli_page(top, tools, version):
    header = f'.TH LINKPROBER\\-CLI 1 "" "Linkprober {roff(version)}" "User Commands"\n'
    # No hyphenation and no stretched spaces: option names are copied from man pages.
    out = [header.rstrip("\n"), ".nh", ".ad l", ".SH NAME", f"{PROGRAM} \\- run one Linkprober tool without a window",
           ".SH SYNOPSIS"]
    out.append("\n.br\n".join(roff_usage(usage) for usage in top.of("usage")))
    out.append(".SH DESCRIPTION")
    out.append(roff_blocks(top))
    out.append(".SH TOOLS")
    out.append(f"Each tool is a subcommand; \\fB{roff(PROGRAM)} \\fITOOL\\fB \\-\\-help\\fR prints what follows "
               "for that tool, and the options every tool takes.")
    for name, summary in top.of("item"):
        help_ = tools[name].without(top)
        out.append(".SS " + roff_arg(name))
        for usage in help_.of("usage"):
            out.append(".PP\n" + roff_usage(usage))
        body = roff_blocks(help_)
        if body:
            out.append(body)
        if not help_.of("para"):
            out.append(".PP\n" + roff(summary))
    out.append(".SH SEE ALSO\n.BR linkprober (1),\n.BR ping (8),\n.BR tracepath (8),\n.BR dig (1),\n"
               ".BR whois (1),\n.BR ss (8)")
    return "\n".join(part for part in out if part) + "\n"


def gui_page(template, top, version):
    tools = "\n".join(".TP\n.B " + roff_arg(title(summary)) + "\n" + roff(summary.split(":", 1)[-1].strip())
                      + "\n" + roff_program(name) for name, summary in top.of("item"))
    return template.replace("@VERSION@", roff(version)).replace("@TOOLS@", tools)


# --- bash completion ----------------------------------------------------------------------------------

def words(items):
    return " ".join(sorted(set(items)))


def value_case(pattern, option):
    """What to offer after an option that takes a value: its choices, file names, or nothing."""
    if option.choices():
        offer = "compgen -W '" + words(option.choices()) + "' -- \"$cur\""
    elif re.search(r"FILE|PATH|DIR", option.metavar):
        offer = "compgen -f -- \"$cur\""
    elif re.search(r"HOST|SERVER", option.metavar):
        offer = "compgen -A hostname -- \"$cur\""
    else:
        return f"        {pattern}) COMPREPLY=(); return ;;"
    return f"        {pattern}) mapfile -t COMPREPLY < <({offer}); return ;;"


def completion_script(top, tools):
    common = top.options()
    common_values = [o for o in common if o.metavar]
    lines = [
        "# bash completion for linkprober-cli: made at build time from its --help; do not edit.",
        "_linkprober_cli() {",
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}",
        "    local tool='' i",
        "    for ((i = 1; i < COMP_CWORD; i++)); do",
        "        case ${COMP_WORDS[i]} in",
    ]
    if common_values:
        names = "|".join(n for o in common_values for n in o.names)
        lines.append(f"            {names}) ((i++)) ;;  # a shared option's value, not the tool")
    lines += [
        "            -*) ;;",
        "            *) tool=${COMP_WORDS[i]}; break ;;",
        "        esac",
        "    done",
        "    local options=''",
        "    case $tool in",
        f"        '') options='{words([n for o in common for n in o.names] + ['--help'])}'",
        "            if [[ $cur != -* ]]; then",
        f"                mapfile -t COMPREPLY < <(compgen -W '{words(n for n, _ in top.of('item'))}' -- \"$cur\")",
        "                return",
        "            fi ;;",
    ]
    for name, _ in top.of("item"):
        own = tools[name].options()
        names = words([n for o in own + common for n in o.names] + ["--help"])
        lines.append(f"        {name}) options='{names}' ;;")
    lines += ["    esac", "    case $tool:$prev in"]
    for name, _ in top.of("item"):
        for option in tools[name].options():
            if option.metavar:
                lines.append(value_case("|".join(f"{name}:{n}" for n in option.names), option))
    for option in common_values:
        lines.append(value_case("|".join(f"*:{n}" for n in option.names), option))
    lines += [
        "    esac",
        "    if [[ $cur == -* ]]; then",
        "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")",
        "    else",
        "        mapfile -t COMPREPLY < <(compgen -A hostname -- \"$cur\")",
        "    fi",
        "}",
        "complete -F _linkprober_cli linkprober-cli",
    ]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--man-dir", required=True)
    parser.add_argument("--gui-template", required=True)
    parser.add_argument("--completion", required=True)
    args = parser.parse_args()

    top = run_help(args.cli)
    if not top.of("item"):
        sys.exit(f"cli-docs: `{args.cli} --help` lists no tools")
    tools = {name: run_help(args.cli, name) for name, _ in top.of("item")}
    with open(args.gui_template, encoding="utf-8") as template:
        gui = gui_page(template.read(), top, args.version)
    outputs = {
        f"{args.man_dir}/linkprober-cli.1": cli_page(top, tools, args.version),
        f"{args.man_dir}/linkprober.1": gui,
        args.completion: completion_script(top, tools),
    }
    for path, text in outputs.items():
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()
