/*
 * Pairs a buffer with its size, so that copying a record needs no length from the caller; a
 * default-constructed object holds no buffer, and valid() is false until another copy is assigned
 * to it.
 */
#pragma once
// A heap copy of one record buffer, aligned like the record types, for saved rows and
// rows read in passing (relation rules, key-order reading).
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace vok::table {

class RecordCopy {
 public:
  RecordCopy() = default;
  explicit RecordCopy(std::size_t size) : size_(size), data_(allocate(size)) {
    std::memset(data_.get(), 0, size);
  }
  RecordCopy(const void* from, std::size_t size) : RecordCopy(size) { std::memcpy(data_.get(), from, size); }
  RecordCopy(const RecordCopy& o) : RecordCopy(o.data_.get(), o.size_) {}
  RecordCopy& operator=(const RecordCopy& o) {
    if (this != &o) {
      // The buffer is kept when the sizes match, so pointers from get() stay valid; another size
      // replaces it.
      if (size_ != o.size_) {
        size_ = o.size_;
        data_ = allocate(size_);
      }
      std::memcpy(data_.get(), o.data_.get(), size_);
    }
    return *this;
  }
  RecordCopy(RecordCopy&&) = default;
  RecordCopy& operator=(RecordCopy&&) = default;

  // The source must hold at least size() bytes.
  void assign(const void* from) { std::memcpy(data_.get(), from, size_); }
  void copyTo(void* to) const { std::memcpy(to, data_.get(), size_); }
  void* get() { return data_.get(); }
  const void* get() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool valid() const { return data_ != nullptr; }

 private:
  struct Free {
    // The block comes from the aligned operator new[], so it has to be released with the same
    // alignment, which the default deleter would not pass.
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t(16)); }
  };
  static std::unique_ptr<std::byte[], Free> allocate(std::size_t n) {
    return std::unique_ptr<std::byte[], Free>(
        static_cast<std::byte*>(::operator new[](n ? n : 1, std::align_val_t(16))));
  }
  std::size_t size_ = 0;
  std::unique_ptr<std::byte[], Free> data_;
};

}  // namespace vok::table
