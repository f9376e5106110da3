# OSTRA_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer
# OSTRA_SANITIZE=thread    ThreadSanitizer
set (OSTRA_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")

if (OSTRA_SANITIZE STREQUAL "address")
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options (-fsanitize=address,undefined)
elseif (OSTRA_SANITIZE STREQUAL "thread")
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
elseif (NOT OSTRA_SANITIZE STREQUAL "")
    message (FATAL_ERROR "OSTRA_SANITIZE must be empty, address or thread")
endif()
