#pragma once
// A double-ended queue of trivially copyable elements in one circular block.
// Push and pop at either end touch one slot and one mask, with none of a
// segmented deque's block hops or block frees; the block only grows (by
// doubling), so a queue that fills and drains again allocates nothing.
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>

namespace tarvik {

template <class T>
class RingQueue {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

public:
    RingQueue() = default;
    RingQueue(const RingQueue& other) { *this = other; }
    RingQueue& operator=(const RingQueue& other)
    {
        if (this == &other)
            return *this;
        clear();
        Reserve(other.size());
        for (std::size_t i = 0; i < other.size(); ++i)
            data_[i] = other[i];
        tail_ = other.size();
        return *this;
    }

    RingQueue& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return tail_ - head_; }
    bool empty() const { return tail_ == head_; }

    T& operator[](std::size_t index) { return data_[(head_ + index) & mask_]; }
    const T& operator[](std::size_t index) const { return data_[(head_ + index) & mask_]; }
    T& front() { return data_[head_]; }
    T& back() { return data_[(tail_ - 1) & mask_]; }

    void push_back(T value)
    {
        if (size() == capacity_)
            Grow();
        data_[tail_ & mask_] = value;
        ++tail_;
    }
    void push_front(T value)
    {
        if (size() == capacity_)
            Grow();
        --head_;
        data_[head_ & mask_] = value;
    }
    // Both pops require a non-empty queue, as std::deque's do.
    void pop_back() { --tail_; }
    void pop_front() { ++head_; }
    void clear()
    {
        head_ = 0;
        tail_ = 0;
    }
    template <class Input>
    void assign(Input first, Input last)
    {
        clear();
        for (; first != last; ++first)
            push_back(static_cast<T>(*first));
    }

    // Iterators by position: enough for range-for, copies into other
    // containers and erase at a position.
    template <class Queue, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator(Queue* queue, std::size_t at) : queue_(queue), at_(at) {}
        Iterator() = default;
        reference operator*() const { return (*queue_)[at_]; }
        pointer operator->() const { return &(*queue_)[at_]; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++at_;
            return before;
        }
        Iterator operator+(difference_type n) const { return Iterator(queue_, at_ + static_cast<std::size_t>(n)); }
        difference_type operator-(const Iterator& other) const
        {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }
        std::size_t Position() const { return at_; }

    private:
        Queue* queue_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = Iterator<RingQueue, T>;
    using const_iterator = Iterator<const RingQueue, const T>;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Removes the element at `at`, closing the gap from the nearer end.
    void erase(iterator at)
    {
        const std::size_t index = at.Position();
        const std::size_t count = size();
        if (index < count / 2) {
            for (std::size_t i = index; i > 0; --i)
                (*this)[i] = (*this)[i - 1];
            pop_front();
        } else {
            for (std::size_t i = index; i + 1 < count; ++i)
                (*this)[i] = (*this)[i + 1];
            pop_back();
        }
    }

private:
    void Reserve(std::size_t wanted)
    {
        std::size_t capacity = capacity_ ? capacity_ : 16;
        while (capacity < wanted)
            capacity *= 2;
        if (capacity == capacity_)
            return;
        auto data = std::make_unique<T[]>(capacity);
        // Unwrapped into the new block: the older part, then the wrapped part.
        const std::size_t count = size();
        if (count) {
            const std::size_t start = head_ & mask_;
            const std::size_t first = std::min(count, capacity_ - start);
            std::memcpy(data.get(), data_.get() + start, first * sizeof(T));
            std::memcpy(data.get() + first, data_.get(), (count - first) * sizeof(T));
        }
        data_ = std::move(data);
        capacity_ = capacity;
        mask_ = capacity - 1;
        head_ = 0;
        tail_ = count;
    }
    void Grow() { Reserve(capacity_ ? capacity_ * 2 : 16); }

    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    // Positions that only count up (or down, at the front) and are masked on
    // use, so that each push or pop stores one of them.
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

} // namespace tarvik
