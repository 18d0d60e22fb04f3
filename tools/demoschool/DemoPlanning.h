#pragma once
// The demo school's planning database: its master data as a copy from
// Zenrol leaves them in the planning tables, the planned courses of the
// current section with minimum and maximum, and one course-choice row per
// pupil with wishes (the generator's wishes and assignment).
//
// The rows are returned in the planning tables' names; WriteSqliteFile with
// the planning schema script (KibDBSchemaSql() of core/) turns them into a
// plain planning file, which Kibano encrypts when it first opens it. The
// planning schema lives in core/, which this generator does not link.
//
// What is copied: the own school's rows only; every subject but Zenrol's
// placeholder, every year group, class, teacher and course kind (hidden ones
// included, with their flags); the active pupils (status 2, not deleted),
// sex as "3"/"4"; the courses of the current section with their Zenrol IDs
// (also as RK_ID), planned sizes and the further year groups as statistics
// codes; the choices carry the grade of the pupil's Zenrol membership.
//
// So that the course reconciliation has something to show, the plan differs
// from Zenrol: one elective has another short name, one another teacher,
// one other hours, every 25th graded choice another grade; one basic-level
// Zenrol course was never planned and one planned elective ("WP-NEU-..")
// has no Zenrol course.
//
// The teaching assignment (table UV) holds one class lesson per lower-level
// class and subject as the pupils' Zenrol rows have them, plus a second
// lesson in the first cell, one lesson whose teacher differs from Zenrol,
// and the teacher with the fewest target hours booked beyond them as
// additional teacher.

#include <vector>

#include "tools/demoschool/DemoSchool.h"

namespace kib::demoschool {

// choiceRounds > 1 adds further choice rows per pupil (the same wishes
// rotated, no assignment), for load tests that want more rows.
std::vector<Table> PlanningTables(const School& school, int choiceRounds = 1);

}  // namespace kib::demoschool
