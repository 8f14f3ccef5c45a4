#ifndef QTDIALOGABOUT_H
#define QTDIALOGABOUT_H

#include <QDialog>

class QDialogButtonBox;

// Who made the saver, a link to a publication about it (the shipped user guide unless the build
// names another page) and a contact address, in a small fixed-size dialog.
class QtDialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogAbout(QWidget *parent = nullptr);

    // The layout both of the program's dialogs share: their content above a row with an OK
    // button that closes the dialog. More buttons may join the row.
    static QDialogButtonBox *layOutWithOkRow(QDialog *dialog, QWidget *content);
};

#endif
