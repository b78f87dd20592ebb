#ifndef VK7248FP_GENSETUP_H
#define VK7248FP_GENSETUP_H

#include "vk7248fp_channelMap.h"
#include "vk7248fp_clockSetting.h"
#include "vk7248fp_fromFileMath.h"
#include "vk7248fp_loadedPattern.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class vk7248fp_card;
class vk7248fp_mappingView;

// Set-up of a pattern generation: the pattern of each group (or none), the
// pattern length, once or repeatedly, clock source and scan rate. The
// generation tab keeps one, shows it from its Setup button and reads its
// widgets; the pattern itself is built by vk7248fp_patternMath::buildPattern.
// Besides the built-in patterns a group may play what a VCD, CSV or sigrok
// session file holds ("From File", "Load File..."); the file is read on
// another thread, so the window stays live and a long read can be
// cancelled. A line says what was loaded and, before anything plays, what
// does not come from the file (a "From File" group it does not fill, a
// length beyond it: the user chooses what plays there); the mapping view
// sends the file's signals and groups to any place on the card,
// remembered per file name.
class vk7248fp_genSetup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int groupCount = 6;

    // Reads the card's FIFO size once (the demo card's is 16384); `card`
    // must outlive the dialog.
    vk7248fp_genSetup(QWidget *parent, vk7248fp_card *card);

    QComboBox *patternBox(int group) const;
    QSpinBox *lengthBox() const { return length; }
    QCheckBox *infiniteBox() const { return infinite; }
    QGroupBox *clockSettingBox() const { return clockBox; }
    QDoubleSpinBox *scanRateBox() const;
    QComboBox *clockSourceBox() const;
    // The FIFO size in words that the limits come from (see
    // vk7248fp_patternMath::workingFifoSize).
    int fifoWords() const { return fifoSize; }
    // What the card said of its FIFO: none when it did not say.
    std::optional<int> reportedFifoWords() const { return reportedFifo; }

    // The pattern read-out: stores each pattern box's current index in the
    // pattern array and returns the array, whose address never changes. The
    // array changes only here.
    const int *readPattern();
    const int *pattern() const { return patternCodes.data(); }

    QPushButton *loadFileButton() const { return loadButton; }
    QLabel *fileInfoLabel() const { return fileInfo; }
    vk7248fp_mappingView *fileMappingView() const { return fileMapping; }
    // What "From File" groups play past the end of the file.
    QComboBox *fillBox() const { return beyondFile; }
    vk7248fp_fromFileMath::Fill fill() const;
    // The pattern file the "From File" groups play, placed where the user
    // sent its signals; null before one loaded.
    const vk7248fp_loadedPattern *loadedPattern() const { return loaded.get(); }
    // Loads a pattern file as "Load File..." does after its file dialog:
    // on success the groups it fills (where the map last used for a file of
    // that name puts them) play it, the length is the file's and the rate
    // the file's or the nearest the box can show (the line says which); on
    // failure a box says why and nothing in the dialog changes. Returns
    // whether it loaded.
    bool loadFile(const QString &path);
    // Sends the loaded file's channels where `map` says, as the mapping view
    // does, and remembers it for the file's name.
    void setFileMap(const vk7248fp_channelMap::Map &map);

    // What a run passes to the driver: the clock-source index + 1; the scan
    // rate in scans per second.
    int clockSourceCode() const;
    double scanRateHz() const;

public slots:
    void setNumOfScansMax();
    void setNumOfScansMax(int);
    void clkSrcSelected(int index);

private:
    void chooseFile();
    void patternChosen(int group, int index);
    bool readFile(const QString &path, vk7248fp_loadedPattern *pattern, QString *error);
    void apply(const QString &path, std::unique_ptr<vk7248fp_loadedPattern> pattern);
    // The groups the mapped file fills play it; those it filled before and
    // no longer does play nothing.
    void playFileGroups(int previousMask);
    // The loaded line: what was loaded, its notes, and what does not come
    // from the file as the dialog stands.
    void showFileLine();

    std::array<QComboBox *, groupCount> patternBoxes{};
    QSpinBox *length = nullptr;
    QCheckBox *infinite = nullptr;
    vk7248fp_clockSetting *clockBox = nullptr;
    int fifoSize = 0;
    std::optional<int> reportedFifo;
    std::array<int, groupCount> patternCodes{};
    // Each box's choice before the last one, to go back to when "From File"
    // finds no file.
    std::array<int, groupCount> shownCodes{};
    QPushButton *loadButton = nullptr;
    QComboBox *beyondFile = nullptr;
    QLabel *fileInfo = nullptr;
    vk7248fp_mappingView *fileMapping = nullptr;
    // The file as read, as placed by the user's map, and what the line says
    // of it besides what the dialog's choices add.
    std::unique_ptr<vk7248fp_loadedPattern> fileAsRead;
    std::unique_ptr<vk7248fp_loadedPattern> loaded;
    vk7248fp_channelMap::Map fileMap = vk7248fp_channelMap::identity();
    QString fileName;
    QString fileRate;
    QStringList fileNotes;
    bool loading = false;
};

#endif
