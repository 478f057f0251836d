#pragma once

#include <cstdint>
#include <new>

#include "core/Assert.h"
#include "core/Memory.h"

namespace Vantorin {

// A doubly linked list whose links live in the elements (T derives from
// IntrusiveList<T>::Node), so linking and unlinking never allocate.
template <class T>
class IntrusiveList {
public:
    class Node {
    public:
        Node() = default;
        Node(const Node&) : Node() {}
        Node& operator=(const Node&) { return *this; }
        virtual ~Node() {
            VANTORIN_ASSERT(AssertError, list_ != nullptr,
                            "Cannot destruct, object is still part of a list.");
        }
        IntrusiveList* GetList() const { return list_; }

    private:
        friend class IntrusiveList;
        Node* prev_ = nullptr;
        Node* next_ = nullptr;
        IntrusiveList* list_ = nullptr;
    };

    class Iterator {
    public:
        explicit Iterator(Node* node = nullptr) : node_(node) {}
        T& operator*() const { return *static_cast<T*>(node_); }
        T* operator->() const { return static_cast<T*>(node_); }
        Iterator& operator++() {
            node_ = node_->next_;
            return *this;
        }
        Iterator& operator--() {
            node_ = node_->prev_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }
        Node* GetNode() const { return node_; }

    private:
        Node* node_;
    };

    // The size of a sentinel block: element-sized, though only its node part
    // is ever used.
    static constexpr size_t kSentinelBytes = sizeof(T) > sizeof(Node) ? sizeof(T) : sizeof(Node);

    IntrusiveList() : ownsSentinel_(true) {
        // The sentinel is a block of the engine arena.
        LinkSentinel(EngineMemory().Allocate(static_cast<int>(kSentinelBytes)));
    }

    ~IntrusiveList() {
        VANTORIN_ASSERT(AssertError, size_ > 0, "List still has %d live objects.", size_);
        if (ownsSentinel_) {
            sentinel_->list_ = nullptr;
            sentinel_->~Node();
            EngineMemory().Free(sentinel_);
        }
    }

    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    void InsertBefore(Node* position, T* object) {
        Node* node = object;
        VANTORIN_ASSERT(AssertError, position == nullptr, "Invalid position.");
        VANTORIN_ASSERT(AssertError, object == nullptr, "Invalid object.");
        if (position == nullptr || object == nullptr) return;
        VANTORIN_ASSERT(AssertError, position->list_ == nullptr,
                        "Position is not on a list currently.");
        VANTORIN_ASSERT(AssertError, object->list_ != nullptr,
                        "Object is still part of another list.");
        if (position->list_ == nullptr || node->list_ != nullptr) return;
        node->prev_ = position->prev_;
        node->prev_->next_ = node;
        position->prev_ = node;
        node->next_ = position;
        node->list_ = this;
        ++size_;
        ++changes_;
    }
    void InsertBefore(const Iterator& position, T* object) {
        InsertBefore(position.GetNode(), object);
    }

    void PushBack(T* object) { InsertBefore(sentinel_, object); }
    void PushFront(T* object) { InsertBefore(sentinel_->next_, object); }

    void Remove(T* object) {
        Node* node = object;
        VANTORIN_ASSERT(AssertError, object == nullptr, "Invalid object.");
        if (node == nullptr || node->list_ == nullptr) return;
        node->prev_->next_ = node->next_;
        node->next_->prev_ = node->prev_;
        node->prev_ = nullptr;
        node->next_ = nullptr;
        node->list_->size_ -= 1;
        node->list_->changes_ += 1;
        node->list_ = nullptr;
    }

    void PopFront() { Remove(&*Begin()); }

    void Clear() {
        while (size_ > 0) Remove(&*Last());
    }

    // The object after `object` on the list that holds it; null after the
    // last, and for an object on no list.
    static T* Next(const T* object) {
        const Node* node = object;
        if (node == nullptr || node->list_ == nullptr || node->next_ == node->list_->sentinel_)
            return nullptr;
        return static_cast<T*>(node->next_);
    }

    Iterator Begin() const { return Iterator(sentinel_->next_); }
    Iterator End() const { return Iterator(sentinel_); }
    Iterator Last() const { return Iterator(sentinel_->prev_); }
    int Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Counts every link and unlink, and every NoteChange: a reader that keeps
    // a copy of what the list holds made it at one count and makes it again
    // once the count moved on.
    uint64_t Changes() const { return changes_; }
    // An element changed a value that such copies hold.
    void NoteChange() { ++changes_; }

    // Range-for support.
    Iterator begin() const { return Begin(); }
    Iterator end() const { return End(); }

protected:
    // For lists whose sentinel comes from another arena: `block` holds
    // kSentinelBytes, and the derived list returns it (ReleaseSentinel)
    // before this base is destroyed.
    struct ForeignSentinel {};
    IntrusiveList(void* block, ForeignSentinel) : ownsSentinel_(false) { LinkSentinel(block); }

    // Ends the sentinel's node and hands its block back to the caller.
    void* ReleaseSentinel() {
        Node* sentinel = sentinel_;
        sentinel_ = nullptr;
        if (sentinel == nullptr) return nullptr;
        sentinel->list_ = nullptr;
        sentinel->~Node();
        return sentinel;
    }

private:
    void LinkSentinel(void* block) {
        sentinel_ = new (block) Node();
        sentinel_->prev_ = sentinel_;
        sentinel_->next_ = sentinel_;
        sentinel_->list_ = this;
    }

    Node* sentinel_ = nullptr;
    int size_ = 0;
    uint64_t changes_ = 0;
    bool ownsSentinel_ = false;
};

}  // namespace Vantorin
