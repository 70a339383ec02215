/*
 * Reads option pairs, first from a --config file and then from the command line, and hands each
 * one to the caller's setter. It also parses bounded whole numbers and listen addresses. File
 * lines reach the setter first, so a command-line value for the same key arrives later and can
 * replace the file's value.
 */
#include "option_lines.h"

#include <QFile>
#include <QTextStream>

bool readOptions(const QStringList& args, const OptionSetter& set, QString* error) {
  // The file first, so the command line can override it.
  const int ci = args.indexOf("--config");
  if (ci >= 0) {
    if (ci + 1 >= args.size()) {
      *error = "--config wants a file";
      return false;
    }
    QFile f(args[ci + 1]);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
      *error = "cannot read config file " + args[ci + 1];
      return false;
    }
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
      ++lineNo;
      const QString line = in.readLine().trimmed();
      if (line.isEmpty() || line.startsWith('#')) continue;
      const int eq = line.indexOf('=');
      // An eq of 0 means an empty key and -1 means no '='; either stops reading and reports the
      // line number.
      if (eq <= 0) {
        *error = QString("config line %1: expected key = value").arg(lineNo);
        return false;
      }
      // Only the first '=' splits the line, so a value may itself contain '='.
      if (!set(line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true, error)) return false;
    }
  }
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith("--")) {
      *error = "unexpected argument: " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      *error = a + " wants a value";
      return false;
    }
    // Each argument must be a key followed by a value, so bare flags are refused. --config is
    // skipped here because its file was already read.
    const QString value = args[++i];
    if (a == "--config") continue;
    if (!set(a.mid(2), value, false, error)) return false;
  }
  return true;
}

bool optionInt(const QString& text, int lo, int hi, int* out) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool listenAddress(const QString& value, QHostAddress* host, quint16* port, QString* error) {
  // The last colon splits the value, so IPv6 colons stay in the host: "[::1]:8080" gives host
  // "::1" and port 8080.
  const int colon = value.lastIndexOf(':');
  int n = 0;
  if (colon <= 0 || !optionInt(value.mid(colon + 1), 0, 65535, &n)) {
    *error = "--listen wants HOST:PORT";
    return false;
  }
  QString h = value.left(colon);
  if (h.startsWith('[') && h.endsWith(']')) h = h.mid(1, h.size() - 2);
  // localhost maps only to the IPv4 loopback.
  if (h == "localhost") h = "127.0.0.1";
  if (!host->setAddress(h)) {
    *error = "--listen: not an IP address: " + h;
    return false;
  }
  *port = static_cast<quint16>(n);
  return true;
}
