#ifndef QTDIALOGABOUT_H
#define QTDIALOGABOUT_H

#include <QDialog>

// Who made the saver, a link to a publication about it (the shipped user guide unless the build
// names another page) and a contact address, in a small fixed-size dialog.
class QtDialogAbout : public QDialog
{
    Q_OBJECT

public:
    explicit QtDialogAbout(QWidget *parent = nullptr);
};

#endif
