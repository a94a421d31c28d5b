# Evaluation trees of compiled procedures: node families and the builder.
list(APPEND LANGUAGE_SOURCES
  eval/high_speed_alpha_node.cpp
  eval/statement_nodes.cpp
  eval/assignment_nodes.cpp
  eval/operator_nodes.cpp
  eval/value_nodes.cpp
  eval/value_access.cpp
  eval/call_nodes.cpp
  eval/sum_nodes.cpp
  eval/conversion.cpp)
