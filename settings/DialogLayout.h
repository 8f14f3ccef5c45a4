#ifndef DIALOGLAYOUT_H
#define DIALOGLAYOUT_H

class QDialog;
class QDialogButtonBox;
class QWidget;

// The layout both of the program's dialogs share: their content above a row with an OK button
// that accepts and closes the dialog. More buttons may join the row that is returned.
QDialogButtonBox *layOutWithOkRow(QDialog *dialog, QWidget *content);

#endif
