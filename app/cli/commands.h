#pragma once
// Subcommands of the morvel program; each takes the arguments after its own name (argv[0] is the
// subcommand) and returns the exit status.

/// morvel init DIR [--demo] [--server HOST/PORT:PATH]
int cmdInit(int argc, char** argv);
/// morvel script DIR FILE: runs the editor headless from a script of operator actions.
int cmdScript(int argc, char** argv);
/// morvel bench-data: fills a database with data at benchmark scale.
int cmdBenchData(int argc, char** argv);
/// morvel grant DIR [--user NAME]: creates the workstations' user on the folder's server.
int cmdGrant(int argc, char** argv);
