#include "settings/QtDialogSettings.h"

#include "settings/DialogLayout.h"
#include "settings/QtDialogAbout.h"
#include "settings/SettingsStore.h"
#include "views/QtSolar1.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

namespace {

const int millisecondsPerSecond = 1000;
// [s] between two ticks of the interval slider, and what Page Up and Page Down move it by.
const int intervalStep = 5;

} // namespace

// Widgets are created in the grid's reading order, which is also their keyboard focus order.
QtDialogSettings::QtDialogSettings(const SettingsStore::Values &settings, QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , pPreview(nullptr)
{
    setWindowTitle(tr("Settings"));

    QGroupBox *groupBox = new QGroupBox(this);

    // The container owns the preview and deletes it with the dialog. Clicks on the preview are
    // the dialog's, as they would be on any picture in it.
    pPreview = new QtSolar1(settings);
    pPreview->setFlag(Qt::WindowTransparentForInput);
    QWidget *preview = QWidget::createWindowContainer(pPreview, groupBox);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A container asks for no size of its own: the preview's hint is the least it gets.
    preview->setMinimumSize(pPreview->sizeHint());

    QCheckBox *info = createCheckBox(tr("Show info"), pPreview->getInfo(),
                                     &QtDialogSettings::slotCheckBoxInfo, groupBox);
    QCheckBox *planet = createCheckBox(tr("Show planet"), pPreview->getPlanet(),
                                       &QtDialogSettings::slotCheckBoxPlanet, groupBox);
    QCheckBox *time = createCheckBox(tr("Show time"), pPreview->getTime(),
                                     &QtDialogSettings::slotCheckBoxTime, groupBox);
    QCheckBox *title = createCheckBox(tr("Show title"), pPreview->getTitle(),
                                      &QtDialogSettings::slotCheckBoxTitle, groupBox);

    QLabel *intervalLabel = new QLabel(tr("Planet interval:"), groupBox);

    // The position is set before the connection, so a stored interval outside the bounds is
    // only shown clamped and stays as it is until the slider moves.
    QSlider *interval = new QSlider(Qt::Horizontal, groupBox);
    interval->setPageStep(intervalStep);
    interval->setRange(SettingsStore::shortestInterval / millisecondsPerSecond,
                       SettingsStore::longestInterval / millisecondsPerSecond);
    interval->setValue(pPreview->getTimerPlanet() / millisecondsPerSecond);
    interval->setTickInterval(intervalStep);
    interval->setTickPosition(QSlider::TicksBothSides);
    connect(interval, &QSlider::valueChanged, this, &QtDialogSettings::slotTimerPlanet);

    // The slider's seconds beside it, as wide as the widest of them: a label that grew with its
    // text would shorten the slider under the pointer that drags it.
    QLabel *seconds = new QLabel(groupBox);
    seconds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int widest = 0;
    for (int value = interval->minimum(); value <= interval->maximum(); ++value) {
        seconds->setText(secondsText(value));
        widest = qMax(widest, seconds->sizeHint().width());
    }
    seconds->setMinimumWidth(widest);
    seconds->setText(secondsText(interval->value()));
    connect(interval, &QSlider::valueChanged, seconds,
            [seconds](int value) { seconds->setText(secondsText(value)); });

    QCheckBox *random = createCheckBox(tr("Random planet"), pPreview->getPlanetRandom(),
                                       &QtDialogSettings::slotCheckBoxPlanetRandom, groupBox);
    QCheckBox *orbit = createCheckBox(tr("Planet orbit"), pPreview->getPlanetOrbit(),
                                      &QtDialogSettings::slotCheckBoxPlanetOrbit, groupBox);

    QGridLayout *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(preview, 0, 0, 1, 4, Qt::AlignHCenter);
    groupLayout->addWidget(info, 1, 0);
    groupLayout->addWidget(planet, 1, 1);
    groupLayout->addWidget(time, 1, 2);
    groupLayout->addWidget(title, 1, 3);
    groupLayout->addWidget(intervalLabel, 2, 0);
    QHBoxLayout *intervalRow = new QHBoxLayout;
    intervalRow->addWidget(interval);
    intervalRow->addWidget(seconds);
    groupLayout->addLayout(intervalRow, 2, 1, 1, 3);
    groupLayout->addWidget(random, 3, 0);
    groupLayout->addWidget(orbit, 3, 2);

    QDialogButtonBox *buttonBox = layOutWithOkRow(this, groupBox);
    QPushButton *aboutButton = new QPushButton(tr("About..."), buttonBox);
    aboutButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    connect(aboutButton, &QPushButton::clicked, this, &QtDialogSettings::slotPushButtonAbout);
    buttonBox->addButton(aboutButton, QDialogButtonBox::ActionRole);

    adjustSize();
    setFixedSize(size());
}

SettingsStore::Values QtDialogSettings::getSettings() const
{
    return pPreview->getSettings();
}

void QtDialogSettings::slotCheckBoxInfo(const bool &_bInfo)
{
    pPreview->setInfo(_bInfo);
}

void QtDialogSettings::slotCheckBoxPlanet(const bool &_bPlanet)
{
    pPreview->setPlanet(_bPlanet);
}

void QtDialogSettings::slotCheckBoxPlanetOrbit(const bool &_bPlanetOrbit)
{
    pPreview->setPlanetOrbit(_bPlanetOrbit);
}

void QtDialogSettings::slotCheckBoxPlanetRandom(const bool &_bPlanetRandom)
{
    pPreview->setPlanetRandom(_bPlanetRandom);
}

void QtDialogSettings::slotCheckBoxTime(const bool &_bTime)
{
    pPreview->setTime(_bTime);
}

void QtDialogSettings::slotCheckBoxTitle(const bool &_bTitle)
{
    pPreview->setTitle(_bTitle);
}

// _iTimerPlanet in seconds, as the slider shows it.
void QtDialogSettings::slotTimerPlanet(const int &_iTimerPlanet)
{
    pPreview->setTimerPlanet(_iTimerPlanet * millisecondsPerSecond);
}

QString QtDialogSettings::secondsText(int seconds)
{
    return tr("%1 s").arg(seconds);
}

void QtDialogSettings::slotPushButtonAbout()
{
    QtDialogAbout about(this);
    about.exec();
}

QCheckBox *QtDialogSettings::createCheckBox(const QString &caption, const bool &checked,
                                            void (QtDialogSettings::*slot)(const bool &),
                                            QWidget *parent)
{
    QCheckBox *checkBox = new QCheckBox(caption, parent);
    checkBox->setChecked(checked);
    connect(checkBox, &QCheckBox::clicked, this, slot);
    return checkBox;
}
