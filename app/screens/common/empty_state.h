#pragma once
// The two pages a screen fed by the server shows before its content: a progress ring while it waits for the
// first answer, and the empty state (an icon, a gold heading and a muted line, centred).

#include <QString>

class QLabel;
class QWidget;

namespace empty_state {

QWidget* waitingPage(const QString& objectName);
// `icon` is taken over. The heading label is named `headingName`, for tests to find.
QWidget* emptyPage(QLabel* icon, const QString& heading, const QString& line, const QString& objectName,
                   const QString& headingName);
// Centred and wrapped.
QLabel* centred(QLabel* label);

}  // namespace empty_state
