/* Harbour Lights: small page helpers for the design preview. */
(function () {
  "use strict";

  function markCurrentLink() {
    var links = document.querySelectorAll("#sitemenu a");
    for (var i = 0; i < links.length; i++) {
      links[i].addEventListener("click", function (event) {
        event.preventDefault();
        for (var j = 0; j < links.length; j++) {
          links[j].classList.remove("current");
        }
        this.classList.add("current");
      });
    }
  }

  function showYear() {
    var year = document.getElementById("year");
    if (year) {
      year.textContent = String(new Date().getFullYear());
    }
  }

  // Lets the lamps in the list flicker now and then.
  function decorate() {
    var items = document.querySelectorAll("ul.features li");
    window.setInterval(function () {
      var item = items[Math.floor(Math.random() * items.length)];
      if (!item) {
        return;
      }
      item.style.opacity = "0.75";
      window.setTimeout(function () { item.style.opacity = ""; }, 180);
    }, 2500);
  }

  document.addEventListener("DOMContentLoaded", function () {
    markCurrentLink();
    showYear();
    decorate();
  });
}());
