/*
 * Element 0 is loaded by the constructor. Each loaded element's signals are forwarded to this
 * array's signals of the same name. Elements live in unique_ptrs, so the references returned by
 * load() and operator[] stay valid when the vector grows.
 */
#include "redirector/controls/SocketArray.h"

SocketArray::SocketArray(QObject* parent) : QObject(parent) {
    load();
}

SocketArray::~SocketArray() {
    // The owner is going away too: no event may reach it now.
    blockSignals(true);
}

SocketControl& SocketArray::load() {
    const int index = count();
    // The index is count() before the emplace, so the first element gets 0.
    SocketControl& element = *m_elements.emplace_back(std::make_unique<SocketControl>(index));
    connect(&element, &SocketControl::Connect, this, &SocketArray::Connect);
    connect(&element, &SocketControl::ConnectionRequest, this, &SocketArray::ConnectionRequest);
    connect(&element, &SocketControl::DataArrival, this, &SocketArray::DataArrival);
    connect(&element, &SocketControl::Close, this, &SocketArray::Close);
    connect(&element, &SocketControl::Error, this, &SocketArray::Error);
    connect(&element, &SocketControl::SendProgress, this, &SocketArray::SendProgress);
    return element;
}
