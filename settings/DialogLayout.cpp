/*
 * Wires an OK button to the dialog, then stacks content and button row in a grid the dialog owns.
 */
#include "settings/DialogLayout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QStyle>

QDialogButtonBox *layOutWithOkRow(QDialog *dialog, QWidget *content)
{
    QDialogButtonBox *buttonBox = new QDialogButtonBox(Qt::Horizontal, dialog);
    QPushButton *okButton = buttonBox->addButton(QDialogButtonBox::Ok);
    okButton->setIcon(dialog->style()->standardIcon(QStyle::SP_DialogOkButton));
    // The box's own accepted signal stays unconnected, so a button added later needs its own
    // connection.
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);

    // Installs itself as the dialog's layout, so the dialog must not have one yet.
    QGridLayout *dialogLayout = new QGridLayout(dialog);
    dialogLayout->addWidget(content, 0, 0);
    dialogLayout->addWidget(buttonBox, 1, 0);
    return buttonBox;
}
