#!/usr/bin/env python3
"""Runs the README's quick start as a new user types it.

Every line of the "Quick start" section's code blocks that starts with "$ "
is a command; the lines after it, up to the next command or the end of the
block, are its output as a terminal shows it. The commands run one after
another in one bash, as typed, in a fresh directory that stands for a fresh
clone (a copy of examples/), with a fresh HOME, a PATH without vexlo, and a
pseudo-terminal for standard output and standard error. Where the README
shows output, the output must be that (line by line, carriage returns and
trailing blanks aside). A command must succeed unless the next one is
`echo $?`, whose output then says the status it should have.

Three kinds of command stand for what this test cannot do again:

- `apt-get ...` is not run (it needs root and the network); where dpkg is
  there, a package that `apt-get install` names and that is not installed
  (or misspelt) makes the test reported as skipped.
- The build, `cmake -S . -B DIR ...`, is not run: DIR in the fresh directory
  is a link to the build tree under test, which the commands after it
  install, run and import from.
- A command that runs `/usr/bin/python3` runs only when the build has the
  Python module for that interpreter; otherwise it is left out and the test
  is reported as skipped.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from run_status import exit_status

PROMPT = "$ "
# Ends every command's output in the transcript, with the command's status.
MARKER = "\x1equick-start-step"
MARKER_LINE = re.compile(re.escape(MARKER) + r" (\d+) (\d+)\x1e\n")


class Options:
    readme = None
    source_dir = None
    build_dir = None
    module_python = ""


class Step:
    def __init__(self, line_number, command):
        self.line_number = line_number
        self.command = command
        self.output = []


class QuickStartError(Exception):
    pass


def section(text, heading):
    """The lines of the section under "## heading", with their line numbers."""
    lines = text.split("\n")
    start = next((i for i, line in enumerate(lines) if line.strip() == f"## {heading}"), None)
    if start is None:
        raise QuickStartError(f'no section "## {heading}"')
    body = []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if re.match(r"#{1,2} ", line):
            break
        body.append((number, line))
    return body


def code_blocks(lines):
    """The code blocks among numbered lines: indented by four spaces (blank
    lines inside one belong to it) or fenced by ```."""
    blocks, block, fenced = [], None, False
    for number, line in lines:
        if line.startswith("```"):
            if fenced:
                blocks.append(block)
                block = None
            else:
                block = []
            fenced = not fenced
        elif fenced:
            block.append((number, line))
        elif line.startswith("    "):
            if block is None:
                block = []
            block.append((number, line[4:]))
        elif line.strip() == "" and block is not None:
            block.append((number, ""))
        elif block is not None:
            blocks.append(block)
            block = None
    if fenced:
        raise QuickStartError("a fenced block of the quick start is not closed")
    if block is not None:
        blocks.append(block)
    return [trim(block) for block in blocks]


def trim(block):
    """The block without its trailing blank lines."""
    while block and block[-1][1].strip() == "":
        block = block[:-1]
    return block


def steps(text):
    """The quick start's commands, each with the output shown after it."""
    found = []
    for block in code_blocks(section(text, "Quick start")):
        for number, line in block:
            if line.startswith(PROMPT):
                found.append(Step(number, line[len(PROMPT):]))
            elif found and found[-1].line_number >= block[0][0]:
                found[-1].output.append(line)
            else:
                raise QuickStartError(f"README line {number}: a code block starts with output, "
                                      f"not a command after {PROMPT!r}")
    if not found:
        raise QuickStartError("the quick start has no commands")
    for step in found:
        while step.output and step.output[-1].strip() == "":
            step.output.pop()
    return found


def installed(package):
    """Whether dpkg has the package installed; None without dpkg."""
    if shutil.which("dpkg-query") is None:
        return None
    query = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                           capture_output=True, text=True, check=False)
    return query.stdout.endswith("install ok installed")


def clean_path():
    """The PATH, without vexlo on it, or None when a directory every
    command needs holds it."""
    kept = []
    for directory in os.environ.get("PATH", "/usr/bin:/bin").split(os.pathsep):
        holds = any(os.access(os.path.join(directory, name), os.X_OK)
                    for name in ("vexlo", "vexlo-table"))
        if not holds:
            kept.append(directory)
        elif os.path.realpath(directory) in ("/usr/bin", "/bin"):
            return None
    return os.pathsep.join(kept)


def terminal_run(script, cwd, env):
    """Runs bash on the script with a pseudo-terminal for standard output
    and standard error, as in a terminal window; standard input is empty.
    Returns the transcript, carriage returns taken out."""
    try:
        master, slave = os.openpty()
    except OSError as error:
        raise unittest.SkipTest(f"no pseudo-terminal to run the commands in: {error}") from error
    try:
        process = subprocess.Popen(["bash", "--noprofile", "--norc", script], cwd=cwd, env=env,
                                   stdin=subprocess.DEVNULL, stdout=slave, stderr=slave,
                                   start_new_session=True)
    finally:
        os.close(slave)
    chunks = []
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every end of the terminal is closed
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(master)
    process.wait()
    return b"".join(chunks).decode("utf-8", "replace").replace("\r", "")


def python_interpreter(command):
    match = re.search(r"(?:^|[\s;&|(])(\S*python3(?:\.\d+)?)(?=\s|$)", command)
    return match.group(1) if match else None


def run_quick_start(text, work, build_dir, module_python, source_dir):
    """Runs the quick start in the fresh directory work. Returns the
    commands left out, [(step, why)]; raises QuickStartError on a
    difference."""
    all_steps = steps(text)
    clone = os.path.join(work, "clone")
    home = os.path.join(work, "home")
    os.makedirs(home)
    shutil.copytree(os.path.join(source_dir, "examples"), os.path.join(clone, "examples"))
    path = clean_path()
    if path is None:
        raise unittest.SkipTest("vexlo is installed in /usr/bin: the quick start's own install "
                                "could not be told from it")
    env = {"HOME": home, "PATH": path, "LANG": "C.UTF-8", "TERM": "dumb", "SHELL": "/bin/bash"}

    left_out, script = [], ["exec </dev/null", "set +e"]
    for index, step in enumerate(all_steps):
        command = step.command
        words = command.split()
        if re.match(r"(sudo\s+)?apt-get\s", command):
            for part in re.split(r"&&|;", command):
                part_words = [word for word in part.split() if word != "sudo"]
                if part_words[:2] == ["apt-get", "install"]:
                    missing = [package for package in part_words[2:]
                               if not package.startswith("-") and installed(package) is False]
                    if missing:
                        left_out.append((step, f"not installed: {' '.join(missing)}"))
            command = ":"
        elif words[:2] == ["cmake", "-S"]:
            target = re.search(r"-B\s*(\S+)", command)
            if not target:
                raise QuickStartError(f"README line {step.line_number}: the build names no -B DIR")
            os.symlink(build_dir, os.path.join(clone, target.group(1)))
            command = ":"
        elif python_interpreter(command):
            interpreter = python_interpreter(command)
            built_for = module_python and os.path.realpath(module_python)
            if not built_for or shutil.which(interpreter, path=path) is None or \
                    os.path.realpath(shutil.which(interpreter, path=path)) != built_for:
                why = ("the build has no Python module" if not module_python else
                       f"the module is built for {module_python}, not {interpreter}")
                left_out.append((step, why))
                command = ":"
        script.append(command)
        script.append(f"__status=$?; printf '{MARKER} %d %d\\036\\n' {index} \"$__status\"; "
                      f"(exit \"$__status\")")
    script_path = os.path.join(work, "quick_start.sh")
    with open(script_path, "w", encoding="utf-8") as file:
        file.write("\n".join(script) + "\n")

    transcript = terminal_run(script_path, clone, env)
    parts = MARKER_LINE.split(transcript)
    # [output, index, status, output, index, status, ..., rest]
    outputs = {int(parts[i + 1]): (parts[i], int(parts[i + 2])) for i in range(0, len(parts) - 1, 3)}
    skipped = {id(step) for step, _ in left_out}
    for index, step in enumerate(all_steps):
        if index not in outputs:
            raise QuickStartError(f"README line {step.line_number}: `{step.command}` did not "
                                  f"finish; the transcript:\n{transcript}")
        output, status = outputs[index]
        lines = [line.rstrip() for line in output.split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        following = all_steps[index + 1] if index + 1 < len(all_steps) else None
        if status != 0 and not (following and following.command.strip() == "echo $?"):
            raise QuickStartError(f"README line {step.line_number}: `{step.command}` exited with "
                                  f"status {status}; its output:\n{output}")
        if step.output and id(step) not in skipped:
            shown = [line.rstrip() for line in step.output]
            if lines != shown:
                diff = "\n".join(difflib.unified_diff(shown, lines, "README", "run", lineterm=""))
                raise QuickStartError(f"README line {step.line_number}: `{step.command}` printed "
                                      f"other lines than the README shows:\n{diff}")
    return left_out


class QuickStart(unittest.TestCase):
    def run_text(self, text):
        with tempfile.TemporaryDirectory(prefix="vexlo-quick-start-") as work:
            return run_quick_start(text, work, Options.build_dir, Options.module_python,
                                   Options.source_dir)

    def test_readme_quick_start_runs_as_written(self):
        with open(Options.readme, encoding="utf-8") as file:
            text = file.read()
        try:
            left_out = self.run_text(text)
        except QuickStartError as error:
            self.fail(str(error))
        if left_out:
            self.skipTest("; ".join(f"README line {step.line_number} left out: {why}"
                                    for step, why in left_out))

    def test_a_quick_start_that_would_fail_a_new_user_fails(self):
        # Each fault a reader would meet, in a small quick start of its own.
        install = ("    $ cmake -S . -B build -DBUILD_TESTING=OFF && cmake --build build -j\n"
                   "    $ cmake --install build --prefix ~/.local\n"
                   '    $ export PATH="$HOME/.local/bin:$PATH"\n')
        cases = [
            ("passes", install + "    $ vexlo-table 45 | cut -d, -f1-3 | head -2\n"
             "    latitude,doy,ra\n    45,1,10.725852\n", None),
            ("the programs never installed", "    $ vexlo-table 45 | head -1\n"
             "    latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n", "other lines"),
            ("other output than shown", install + "    $ vexlo-table 45 | cut -d, -f3 | head -2\n"
             "    ra\n    10.7\n", "other lines"),
            ("a status other than shown", install + "    $ echo 45 | vexlo >/dev/null\n"
             "    $ echo $?\n    0\n", "other lines"),
            ("a failure not shown", "    $ ls no-such-file\n", "exited with status 2"),
            ("a file the clone lacks", "    $ cat examples/no-such.csv\n", "exited with status 1"),
            ("output before any command", "    id,name\n    $ true\n", "starts with output"),
        ]
        for name, block, error in cases:
            with self.subTest(name):
                text = f"# vexlo\n\n## Quick start\n\nText.\n\n{block}\n## Next\n\n    $ false\n"
                if error is None:
                    self.assertEqual(self.run_text(text), [])
                else:
                    with self.assertRaisesRegex(QuickStartError, error):
                        self.run_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--source-dir", required=True, help="the top of the source tree")
    parser.add_argument("--build-dir", required=True, help="the build tree under test")
    parser.add_argument("--module-python", default="",
                        help="the interpreter the build's Python module is for (none: no module)")
    parser.add_argument("--skipped-status", type=int, default=None)
    args, rest = parser.parse_known_args()
    Options.readme = args.readme
    Options.source_dir = os.path.abspath(args.source_dir)
    Options.build_dir = os.path.abspath(args.build_dir)
    Options.module_python = args.module_python
    result = unittest.main(argv=[sys.argv[0], *rest], verbosity=2, exit=False).result
    sys.exit(exit_status(result, args.skipped_status))


if __name__ == "__main__":
    main()
