#pragma once

// The command line, for scripts and scheduled backups:
//   plovi-notes --export FILE      every note to FILE: a backup when it ends in ".json", else a
//                                  folder of Markdown files; reads the notes file read-only, so
//                                  it works while the app runs
//   plovi-notes --import FILE...   files, folders and archives, merged into the notes; handed
//                                  to the running copy when there is one (it shows the summary),
//                                  else imported here and the summary printed
//   plovi-notes --help | --version
// Exit codes: 0 done, 1 nothing imported or a file that could not be read or written, 2 bad
// arguments.
namespace CommandLine {

// Whether the arguments ask for the command line rather than the window.
bool wanted(int argc, char **argv);
// Runs it, without a window or a display; returns the exit code.
int run(int argc, char **argv);

} // namespace CommandLine
