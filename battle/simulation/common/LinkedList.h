// The battlefield's intrusive singly linked list: a head and a count. Each
// element links the next through its own named field `next`; lists that keep
// an order sort by the element's `key`. The list owns nothing: whoever removes
// an element decides whether to delete it.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

template <class T>
concept LinkedElement = requires { requires std::same_as<decltype(T::next), T*>; };

template <class T>
concept KeyedLinkedElement = LinkedElement<T> && requires { requires std::same_as<decltype(T::key), uint32_t>; };

// Inserting an element that is already in the list would make a cycle.
[[noreturn]] inline void LinkedListFault(const char* operation) {
    fprintf(stderr, "LinkedList::%s: the element is already in the list\n", operation);
    abort();
}

template <class T>
    requires LinkedElement<T>
struct LinkedList {
    T* head = nullptr;
    uint32_t count = 0;

    LinkedList() = default;
    // Move-only: a copy would share the elements and delete them twice.
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    LinkedList(LinkedList&& other) noexcept : head(other.head), count(other.count) { other.Forget(); }
    LinkedList& operator=(LinkedList&& other) noexcept {
        if (this != &other) {
            head = other.head;
            count = other.count;
            other.Forget();
        }
        return *this;
    }

    // The element at position n from the head, or null when count <= n.
    T* GetAt(uint32_t n) const {
        if (n >= count) return nullptr;
        T* element = head;
        while (n-- > 0) element = element->next;
        return element;
    }

    // Links element at the tail. Its next is cleared: an element removed from
    // another list still points into that one.
    T* Append(T* element) {
        T** link = &head;
        while (*link) {
            if (*link == element) LinkedListFault("Append");
            link = &(*link)->next;
        }
        element->next = nullptr;
        *link = element;
        ++count;
        return element;
    }

    // Links element before the first whose key is not smaller (unsigned), so
    // it goes before equal keys; at the tail when there is none.
    T* InsertSorted(T* element)
        requires KeyedLinkedElement<T>
    {
        T** link = &head;
        while (*link && (*link)->key < element->key) link = &(*link)->next;
#if !defined(NDEBUG) || defined(KORVALE_LIST_CHECKS)
        // Elements before the insertion point have smaller keys, so only the
        // rest of the list can hold element; walking it costs what Append's
        // walk does.
        for (T* rest = *link; rest; rest = rest->next) {
            if (rest == element) LinkedListFault("InsertSorted");
        }
#endif
        element->next = *link;
        *link = element;
        ++count;
        return element;
    }

    // Unlinks element and returns it with its next left as it was; null, with
    // nothing changed, for null or an element of no this list.
    T* Remove(T* element) {
        if (!element) return nullptr;
        for (T** link = &head; *link; link = &(*link)->next) {
            if (*link == element) {
                *link = element->next;
                --count;
                return element;
            }
        }
        return nullptr;
    }

    // Removes and deletes every element. Elements of such lists are made
    // one by one with new.
    void DeleteAll() {
        while (head) delete Remove(head);
    }

private:
    void Forget() {
        head = nullptr;
        count = 0;
    }
};
