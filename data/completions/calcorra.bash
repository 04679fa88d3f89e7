# bash completion for calcorra: its options, and workspace files (*.dat)
# and folders for its one argument.

_calcorra() {
  local current=${COMP_WORDS[COMP_CWORD]} word files=0
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in
      -h | --help | -V | --version) return ;;
      -*) ;;
      *) files=1 ;;
    esac
  done
  if [[ $current == -* ]] || ((files)); then
    mapfile -t COMPREPLY < <(compgen -W '--batch --no-title --modern --help --version' -- "$current")
    return
  fi
  compopt -o filenames
  mapfile -t COMPREPLY < <(compgen -d -- "$current"; compgen -f -X '!*.dat' -- "$current")
}
complete -F _calcorra calcorra
