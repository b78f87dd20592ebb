#ifndef VK7248FP_GENSETUP_H
#define VK7248FP_GENSETUP_H

#include "vk7248fp_clockSetting.h"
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
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class vk7248fp_card;

// Set-up of a pattern generation: the pattern of each group (or none), the
// pattern length, once or repeatedly, clock source and scan rate. The
// generation tab keeps one, shows it from its Setup button and reads its
// widgets; the pattern itself is built by vk7248fp_patternMath::buildPattern.
// Besides the built-in patterns a group may play what a VCD or CSV file
// holds ("From File", "Load File..."); the file is read on another thread,
// so the window stays live and a long read can be cancelled.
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
    QPlainTextEdit *fileMappingView() const { return fileMapping; }
    // The pattern file the "From File" groups play; null before one loaded.
    const vk7248fp_loadedPattern *loadedPattern() const { return loaded.get(); }
    // Loads a pattern file as "Load File..." does after its file dialog:
    // on success the groups it fills play it, the length and (when the box
    // can show it) the rate are the file's; on failure a box says why and
    // nothing in the dialog changes. Returns whether it loaded.
    bool loadFile(const QString &path);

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
    QLabel *fileInfo = nullptr;
    QPlainTextEdit *fileMapping = nullptr;
    std::unique_ptr<vk7248fp_loadedPattern> loaded;
    bool loading = false;
};

#endif
