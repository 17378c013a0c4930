#pragma once

namespace kv {

class Store;

// Refills BBjxxb with one row per class of Bjxxb that has score rows in Fszb: its 序号, 学校, 班级
// and the number of those rows with a 姓名. Classes without score rows get no row.
void CountEntrants(Store& store);

}  // namespace kv
