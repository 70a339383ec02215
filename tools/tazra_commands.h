#pragma once
// Commands of the `tazra` tool defined outside tazra_main.cpp register themselves here:
//   static const bool registered = registerCommand("ai", "  ai ...\n      What it does.\n", cmdAi);

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

struct ToolCommand {
  QString usage;  // help text lines, indented like the built-in commands
  std::function<int(const QStringList&)> run;
};

std::map<QString, ToolCommand>& extraCommands();
bool registerCommand(const QString& name, const QString& usage, std::function<int(const QStringList&)> run);
