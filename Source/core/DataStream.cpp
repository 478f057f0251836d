#include "core/DataStream.h"

#include "core/Assert.h"
#include "core/DataManager.h"

namespace Vantorin {

bool DataStream::OpenFile(const std::string& name) {
    intCursor_ = floatCursor_ = stringCursor_ = 0;
    DataManager* manager = DataManager::Instance();
    if (manager == nullptr) {
        file_ = nullptr;
        return false;
    }
    file_ = operation == CREATE ? manager->CreateFile(name) : manager->GetFile(name);
    return file_ != nullptr;
}

bool DataStream::IsGood() {
    if (file_ == nullptr) return false;
    return intCursor_ < file_->ints_.size() || floatCursor_ < file_->floats_.size() ||
           stringCursor_ < file_->strings_.size();
}

const char* DataStream::ReadToken() {
    if (file_ == nullptr || stringCursor_ >= file_->strings_.size()) return nullptr;
    return file_->strings_[stringCursor_++].c_str();
}

// A read must take the same sequence of types that was recorded; one that
// asks for more of a type than the file holds gets 0 and a report, and never
// a value from outside the lists.
int DataStream::ToInt(const char* token) {
    if (token != nullptr && stringCursor_ > 0) --stringCursor_;
    const bool exhausted = file_ == nullptr || intCursor_ >= file_->ints_.size();
    VANTORIN_ASSERT(AssertError, exhausted, "No recorded integer is left in the data file (%s).",
                    name_.c_str());
    if (exhausted) {
        MarkFailed();
        return 0;
    }
    return file_->ints_[intCursor_++];
}

float DataStream::ToFloat(const char* token) {
    if (token != nullptr && stringCursor_ > 0) --stringCursor_;
    const bool exhausted = file_ == nullptr || floatCursor_ >= file_->floats_.size();
    VANTORIN_ASSERT(AssertError, exhausted, "No recorded float is left in the data file (%s).",
                    name_.c_str());
    if (exhausted) {
        MarkFailed();
        return 0.0f;
    }
    return file_->floats_[floatCursor_++];
}

void DataStream::ReportMissingString() {
    const bool exhausted = file_ == nullptr || stringCursor_ >= file_->strings_.size();
    VANTORIN_ASSERT(AssertError, exhausted, "No recorded string is left in the data file (%s).",
                    name_.c_str());
    if (exhausted) MarkFailed();
}

void DataStream::WriteInt(int value) {
    if (file_ == nullptr) return;
    if (operation == CREATE) {
        file_->ints_.push_back(value);
        return;
    }
    const bool beyond = intCursor_ >= file_->ints_.size();
    VANTORIN_ASSERT(AssertError, beyond, "More integers written than the data file (%s) holds.",
                    name_.c_str());
    if (!beyond) file_->ints_[intCursor_++] = value;
}

void DataStream::WriteFloat(float value) {
    if (file_ == nullptr) return;
    if (operation == CREATE) {
        file_->floats_.push_back(value);
        return;
    }
    const bool beyond = floatCursor_ >= file_->floats_.size();
    VANTORIN_ASSERT(AssertError, beyond, "More floats written than the data file (%s) holds.",
                    name_.c_str());
    if (!beyond) file_->floats_[floatCursor_++] = value;
}

void DataStream::WriteString(const char* text) {
    if (file_ == nullptr) return;
    // Labels, separators and line ends are never stored, only values.
    if (!IsValue(text)) return;
    if (operation == CREATE) {
        file_->strings_.emplace_back(text);
        return;
    }
    const bool beyond = stringCursor_ >= file_->strings_.size();
    VANTORIN_ASSERT(AssertError, beyond, "More strings written than the data file (%s) holds.",
                    name_.c_str());
    if (!beyond) file_->strings_[stringCursor_++] = text;
}

}  // namespace Vantorin
