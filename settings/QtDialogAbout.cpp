#include "settings/QtDialogAbout.h"

#include "settings/DialogLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QUrl>

namespace {

// The texts come from the build (TELLORIN_AUTHOR and the others in CMakeLists.txt), so that a
// packager can name real people and addresses.
const QString author = QStringLiteral(TELLORIN_AUTHOR);
const QString publicationAddress = QStringLiteral(TELLORIN_PUBLICATION_URL);
const QString email = QStringLiteral(TELLORIN_EMAIL);

// Without a web address the link opens the user guide where the program's installation keeps it:
// beside the program (the Windows zip and a Windows install for one user), under share/doc beside
// its bin folder (a Unix install), or in Tellorin's folder under the program files, where the
// Windows setup puts the documents of a saver it put in the system folder for all users. Else
// the copy in the source tree the program was built from.
QUrl userGuide()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    QStringList places{programFolder.filePath(QStringLiteral("user-guide.html")),
                       programFolder.filePath(QStringLiteral("../share/doc/tellorin/user-guide.html"))};
    // Set by Windows for every process (a 64-bit one gets the 64-bit programs' folder); other
    // systems leave it unset.
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    if (!programFiles.isEmpty())
        places << QDir::fromNativeSeparators(programFiles) + QStringLiteral("/Tellorin/user-guide.html");
    for (const QString &place : places) {
        if (QFileInfo::exists(place))
            return QUrl::fromLocalFile(QDir::cleanPath(place));
    }
    return QUrl::fromLocalFile(QStringLiteral(TELLORIN_USER_GUIDE_SOURCE));
}

QUrl publicationUrl()
{
    return publicationAddress.isEmpty() ? userGuide() : QUrl(publicationAddress);
}

QString anchor(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

QtDialogAbout::QtDialogAbout(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(tr("About ") + QCoreApplication::applicationName());

    QGroupBox *groupBox = new QGroupBox(this);

    QLabel *authorLabel = new QLabel(author, groupBox);
    authorLabel->setTextFormat(Qt::PlainText);
    QFont authorFont = authorLabel->font();
    authorFont.setWeight(QFont::Bold);
    authorLabel->setFont(authorFont);

    const QUrl publication = publicationUrl();
    QLabel *publicationLabel = new QLabel(
        anchor(publication.toString(QUrl::FullyEncoded), tr(TELLORIN_PUBLICATION)), groupBox);
    publicationLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    publicationLabel->setOpenExternalLinks(true);

    // The address is only shown: its link has no mailto: scheme and opens nothing.
    QLabel *emailLabel = new QLabel(email.isEmpty() ? tr("No e-mail address was given for this build.")
                                                    : anchor(email, email),
                                    groupBox);
    emailLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);

    QGridLayout *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(authorLabel, 0, 0, Qt::AlignHCenter);
    groupLayout->addWidget(publicationLabel, 1, 0, Qt::AlignHCenter);
    groupLayout->addWidget(emailLabel, 2, 0, Qt::AlignHCenter);

    layOutWithOkRow(this, groupBox);
    adjustSize();
    setFixedSize(size());
}
