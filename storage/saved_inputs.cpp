#include "storage/saved_inputs.h"

#include "storage/data_file_io.h"

namespace vomb {
namespace {

// The file slot of an input: the inputs fill the slots in their order, passing over the
// reserved one.
constexpr std::size_t SlotOf(InputField field) {
    return field < SavedInputs::kReservedSlot ? field : field + 1;
}
static_assert(SlotOf(kC3p) == SavedInputs::kSlotCount - 1, "every slot but one holds an input");

}  // namespace

std::optional<InputAmounts> LoadSavedInputs(const std::string& data_path,
                                            SavedInputs& record) noexcept {
    const DataFileRead read = ReadDataFile(data_path, record.bytes);
    record.keep_unread_file = read.unreadable;
    if (read.count != SavedInputs::kSize) return std::nullopt;
    InputAmounts inputs;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        inputs[i] = record.Slot(SlotOf(static_cast<InputField>(i)));
    }
    return inputs;
}

void StoreSavedInputs(const std::string& data_path, SavedInputs& record,
                      const InputAmounts& inputs) noexcept {
    if (record.keep_unread_file) return;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        record.SetSlot(SlotOf(static_cast<InputField>(i)), inputs[i]);
    }
    try {
        WriteDataFile(data_path, record.bytes);
    } catch (...) {
        // Only an allocation for a path can throw; a save that cannot be made is skipped silently.
    }
}

}  // namespace vomb
