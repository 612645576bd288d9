#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "model/SpineExportSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace rigwell {

struct Stores;

// "Export Spine": how the package is laid out, starting from the project's
// remembered choices. Export accepts, Cancel rejects.
class SpineExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpineExportDialog(const SpineExportSettings& settings, QWidget* parent = nullptr);

    // The choices as the fields show them now.
    SpineExportSettings settings() const;

    QSpinBox* maxPageField() const { return maxPage_; }
    QSpinBox* paddingField() const { return padding_; }
    QCheckBox* powerOfTwoBox() const { return powerOfTwo_; }
    QCheckBox* stripBox() const { return strip_; }
    QCheckBox* rotateBox() const { return rotate_; }
    QCheckBox* premultipliedBox() const { return premultiplied_; }
    QDoubleSpinBox* scaleField() const { return scale_; }
    QComboBox* formatBox() const { return format_; }

private:
    QSpinBox* maxPage_;
    QSpinBox* padding_;
    QCheckBox* powerOfTwo_;
    QCheckBox* strip_;
    QCheckBox* rotate_;
    QCheckBox* premultiplied_;
    QDoubleSpinBox* scale_;
    QComboBox* format_;
};

// Opens the dialog over `parent` (the active window when none), modal to
// it, and returns; `answer` hears the accepted choices, which first become
// the project's remembered ones (saved with it; new ones leave the project
// with unsaved changes), or none when cancelled.
void askSpineExportSettings(Stores& stores, const SpineExportSettings& remembered,
                            std::function<void(std::optional<SpineExportSettings>)> answer, QWidget* parent = nullptr);

}  // namespace rigwell
