#pragma once
// Beyond the five fields: the delivery date and time slot a text asks for, and its goods when
// a label names them. Read line by line, whoever's block the line stands in.
#include "reader/text.h"
#include "transfer/order_reader.h"

namespace transfer::reader {

// Reads the wish and the goods of the text's lines into the reading.
void readDeliveryWish(const std::vector<U16>& lines, OrderReading& reading);

} // namespace transfer::reader
